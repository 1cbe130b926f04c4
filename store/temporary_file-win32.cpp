#include "store/temporary_file.h"

#include <fcntl.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/messages.h"
#include "base/utf16-win32.h"
#include "store/file_failure-win32.h"
#include "store/long_path-win32.h"
#include "store/stream-win32.h"

namespace deckfetch::store {

temporary_file create_temporary(const std::string& path) {
  // Shared with no one, and held until the file has its name or is gone:
  // while this run has it open, no other run or program can open, rename or
  // delete it (remove_unless_held()). DELETE lets this run rename and remove
  // it through this handle.
  std::FILE* file =
      open_stream(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, _O_RDWR, "w+b");
  if (!file) return {};
  return {file, path};
}

size_t write_temporary(temporary_file& t, const char* data, size_t size) {
  SetLastError(ERROR_SUCCESS);
  return std::fwrite(data, 1, size, t.file);
}

bool sync_temporary(temporary_file& t) {
  SetLastError(ERROR_SUCCESS);
  if (std::fflush(t.file) != 0) return false;
  if (FlushFileBuffers(handle_of(t.file))) return true;
  errno = errno_for(GetLastError());
  return false;
}

bool same_file(std::FILE* a, std::FILE* b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return GetFileInformationByHandle(handle_of(a), &x) && GetFileInformationByHandle(handle_of(b), &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// A run's temporary file is shared with no one (create_temporary()): the
// comparison cannot open it to begin with.
bool held_by_a_run(std::FILE*) { return false; }

std::int64_t stored_size(const temporary_file& t) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handle_of(t.file), &size) ? size.QuadPart : -1;
}

namespace {

// Gives the file open as `h` (with DELETE access) the name `long_form`, a
// path as long_path() gives it, never replacing what is there;
// ERROR_SUCCESS once named, Windows' error otherwise.
DWORD rename_held(HANDLE h, const std::wstring& long_form) {
  const std::wstring target = nt_path(long_form);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  const size_t name_bytes = target.size() * sizeof(wchar_t);
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) ? ERROR_SUCCESS
                                                                                                : GetLastError();
}

// The last part of `path`, after its last "\".
std::wstring_view last_part(std::wstring_view path) { return path.substr(path.find_last_of(L'\\') + 1); }

// The name the file open as `h` has on the disk, without its folder; empty
// when that cannot be told.
std::wstring name_on_disk(HANDLE h) {
  std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  if (!GetFileInformationByHandleEx(h, FileNameInfo, info, static_cast<DWORD>(buffer.size()))) return {};
  return std::wstring(last_part(std::wstring_view(info->FileName, info->FileNameLength / sizeof(wchar_t))));
}

}  // namespace

placement place_temporary(temporary_file& t, const std::string& path, const std::string& doing) {
  // Named through the handle this run holds, so that the file is never let
  // go of before it has its name; ReplaceIfExists false: a name that is
  // taken stays as it is.
  const std::wstring target = long_path(path);
  const HANDLE h = handle_of(t.file);
  if (const DWORD error = rename_held(h, target); error != ERROR_SUCCESS) {
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return placement::taken;
    // STATUS_OBJECT_NAME_INVALID, from NTFS, FAT and exFAT volumes and from
    // SMB servers alike.
    if (error == ERROR_INVALID_NAME) return placement::refused;
    throw base::failure(base::message("%s: %s", doing, windows_reason(error)));
  }
  // A file system may keep another name than the one asked, a name cut to
  // its own limit say, which no line may report: the file takes its
  // temporary name back and goes (discard_temporary()).
  const std::wstring stored = name_on_disk(h);
  const std::wstring_view asked = last_part(target);
  if (!stored.empty() && CompareStringOrdinal(stored.data(), static_cast<int>(stored.size()), asked.data(),
                                              static_cast<int>(asked.size()), TRUE) != CSTR_EQUAL) {
    rename_held(h, long_path(t.path));
    // TRANSLATORS: the name a file system kept for a file, cut or changed.
    const std::string why = base::message("the folder keeps the name only as %s", base::narrow(stored));
    throw base::failure(base::message("%s: %s", doing, why));
  }
  // NTFS logs the rename; flushing the file commits the log that far, with
  // the rename and every folder made before it.
  const bool flushed = FlushFileBuffers(h);
  const DWORD error = GetLastError();
  std::fclose(t.file);
  t = {};
  if (flushed) return placement::placed;
  throw base::failure(base::message("%s: %s", doing, windows_reason(error)));
}

void discard_temporary(temporary_file& t) noexcept {
  if (t.file) {
    // Deleted through the handle, so the name goes while this run holds it.
    FILE_DISPOSITION_INFO gone{TRUE};
    const bool deleted = SetFileInformationByHandle(handle_of(t.file), FileDispositionInfo, &gone, sizeof gone);
    std::fclose(t.file);
    if (deleted) t.path.clear();
  }
  if (!t.path.empty()) DeleteFileW(long_path(t.path).c_str());
  t = {};
}

void remove_unless_held(const std::string& path) noexcept {
  try {
    // A run holds its file open without sharing until the file has its
    // name or is gone, so deleting it fails with a sharing violation
    // wherever that run is, on this machine or another: the file stays.
    DeleteFileW(long_path(path).c_str());
  } catch (...) {  // out of memory: left for a later run
  }
}

unsigned long process_id() { return GetCurrentProcessId(); }

// A failure of the C runtime's own, with no Windows error behind it, has
// errno alone: each function of the store's Win32 twins whose failure can
// be the C runtime's clears the last error before it calls the C runtime,
// which would otherwise still hold an earlier call's harmless failure.
std::string failure_reason() {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? base::error_words(errno) : windows_reason(error);
}

}  // namespace deckfetch::store
