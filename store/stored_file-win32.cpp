#include "store/stored_file.h"

#include <fcntl.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/messages.h"
#include "store/file_failure-win32.h"
#include "store/long_path-win32.h"
#include "store/names.h"
#include "store/stream-win32.h"

namespace deckfetch::store {

namespace {

// The volume of the file or folder open as `h`, and its path there with the
// links on the way resolved; an empty path when that cannot be told.
std::pair<DWORD, std::wstring> where(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
  auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  if (!GetFileInformationByHandle(h, &info) ||
      !GetFileInformationByHandleEx(h, FileNameInfo, name, static_cast<DWORD>(buffer.size())))
    return {};
  return {info.dwVolumeSerialNumber, std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t))};
}

// Whether the file open as `h` lies in the folder that `path` names it in:
// Wine opens what a Unix symbolic link leads to as that file itself, no
// reparse point, and only where the file is tells.
bool in_its_folder(HANDLE h, const std::string& path) {
  // Both with their last "\", so that a drive's root compares too.
  const std::wstring asked = long_path(path);
  const HANDLE folder = CreateFileW(asked.substr(0, asked.find_last_of(L'\\') + 1).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  auto [volume, expected] = where(folder);
  CloseHandle(folder);
  if (!expected.empty() && expected.back() != L'\\') expected += L'\\';
  const auto [file_volume, found] = where(h);
  const std::wstring_view found_folder = std::wstring_view(found).substr(0, found.find_last_of(L'\\') + 1);
  return !expected.empty() && !found_folder.empty() && volume == file_volume &&
         CompareStringOrdinal(expected.data(), static_cast<int>(expected.size()), found_folder.data(),
                              static_cast<int>(found_folder.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::FILE* open_for_reading(const std::string& path) {
  // Shared for writing, so that sync_stored() can reopen it so, but never
  // for deleting: while it is open, no name of it is moved or removed. A
  // reparse point (a symbolic link, a junction) is opened as itself.
  std::FILE* file = open_stream(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, _O_RDONLY, "rb");
  if (!file) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle_of(file)) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle_of(file), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      !in_its_folder(handle_of(file), path)) {
    std::fclose(file);
    errno = EINVAL;
    return nullptr;
  }
  return file;
}

bool has_other_names(std::FILE* file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return !GetFileInformationByHandle(handle_of(file), &info) || info.nNumberOfLinks > 1;
}

bool sync_stored(std::FILE* file) {
  // FlushFileBuffers takes a handle with write access, which a read-only
  // file, or one another program holds without sharing writing, refuses.
  const HANDLE h =
      ReOpenFile(handle_of(file), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (h == INVALID_HANDLE_VALUE) return true;
  const bool flushed = FlushFileBuffers(h);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (!flushed) {
    errno = errno_for(error);
    SetLastError(error);
  }
  return flushed;
}

// The names last once place_temporary() has flushed the file: NTFS commits
// its log that far, with every folder made before.
void sync_folder(const std::string&, const std::string&) {}

void make_folder(const std::string& folder) {
  const std::string doing = base::message("creating folder %s", folder);
  std::error_code ec;
  if (!std::filesystem::create_directories(native_path(folder), ec) && ec)
    throw base::failure(base::message("%s: %s", doing, base::error_words(ec)));
}

}  // namespace deckfetch::store
