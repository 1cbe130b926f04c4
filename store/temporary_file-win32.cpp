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
  // while this run has it open, no other run or program that keeps to
  // Windows' sharing can open, rename or delete it (remove_unless_held());
  // under Wine a Unix program can (place_temporary()). DELETE lets this run
  // rename and remove it through this handle.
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

namespace {

// FILE_ID_INFO and its class, which the headers declare from Windows 8 on;
// Windows 7 refuses the class.
struct file_id_info {
  ULONGLONG volume;
  FILE_ID_128 id;
};
constexpr auto file_id_info_class = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

// Whether `a` and `b` are open on one file: the same volume and 128-bit
// file ID where both handles tell them (ReFS's do not fit in 64 bits), else
// the same volume serial number and file index; false when that cannot be
// told.
bool one_file(HANDLE a, HANDLE b) {
  file_id_info x{}, y{};
  if (GetFileInformationByHandleEx(a, file_id_info_class, &x, sizeof x) &&
      GetFileInformationByHandleEx(b, file_id_info_class, &y, sizeof y))
    return x.volume == y.volume && std::memcmp(x.id.Identifier, y.id.Identifier, sizeof x.id.Identifier) == 0;
  BY_HANDLE_FILE_INFORMATION i{}, j{};
  return GetFileInformationByHandle(a, &i) && GetFileInformationByHandle(b, &j) &&
         i.dwVolumeSerialNumber == j.dwVolumeSerialNumber && i.nFileIndexHigh == j.nFileIndexHigh &&
         i.nFileIndexLow == j.nFileIndexLow;
}

// Whether the name `long_form`, a path as long_path() gives it, itself (not
// what a reparse point there leads to) names the file open as `held`; false
// when that cannot be told. Opened for its attributes alone, which no
// sharing refuses, and sharing everything.
bool names_held(HANDLE held, const std::wstring& long_form) {
  const HANDLE named =
      CreateFileW(long_form.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = one_file(held, named);
  CloseHandle(named);
  return same;
}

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

bool same_file(std::FILE* a, std::FILE* b) { return one_file(handle_of(a), handle_of(b)); }

// A run's temporary file is shared with no one (create_temporary()): the
// comparison cannot open it to begin with.
bool held_by_a_run(std::FILE*) { return false; }

std::int64_t stored_size(const temporary_file& t) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handle_of(t.file), &size) ? size.QuadPart : -1;
}

placement place_temporary(temporary_file& t, const std::string& path, const std::string& doing) {
  const std::wstring target = long_path(path);
  const std::wstring temporary = long_path(t.path);
  const HANDLE h = handle_of(t.file);
  const auto replaced = [&] {
    // TRANSLATORS: why a download was not stored: its unfinished file was
    // swapped for another file or a link while the download ran.
    const std::string why = base::message("the unfinished file was replaced by another program");
    return base::failure(base::message("%s: %s", doing, why));
  };
  // Under Wine a Unix program is not held off by the handle's sharing, and
  // the rename through the handle moves whatever bears the temporary name:
  // only the file this run wrote gets the name. What is left is the instant
  // between a check and the step it comes before.
  if (!names_held(h, temporary)) throw replaced();
  // Named through the handle this run holds, so that the file is never let
  // go of before it has its name; ReplaceIfExists false: a name that is
  // taken stays as it is.
  if (const DWORD error = rename_held(h, target); error != ERROR_SUCCESS) {
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return placement::taken;
    // STATUS_OBJECT_NAME_INVALID, from NTFS, FAT and exFAT volumes and from
    // SMB servers alike.
    if (error == ERROR_INVALID_NAME) return placement::refused;
    throw base::failure(base::message("%s: %s", doing, windows_reason(error)));
  }
  // A file system may keep another name than the one asked, a name cut to
  // its own limit say, which no line may report: the file takes its
  // temporary name back, once the name kept is seen to lead to it, and goes
  // (discard_temporary()). What another program put anywhere stays there.
  const std::wstring stored = name_on_disk(h);
  const std::wstring_view asked = last_part(target);
  if (!stored.empty() && CompareStringOrdinal(stored.data(), static_cast<int>(stored.size()), asked.data(),
                                              static_cast<int>(asked.size()), TRUE) != CSTR_EQUAL) {
    if (!names_held(h, target.substr(0, target.size() - asked.size()) + stored)) throw replaced();
    rename_held(h, temporary);
    // TRANSLATORS: the name a file system kept for a file, cut or changed.
    const std::string why = base::message("the folder keeps the name only as %s", base::narrow(stored));
    throw base::failure(base::message("%s: %s", doing, why));
  }
  if (!names_held(h, target)) throw replaced();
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
  bool by_name = false;
  if (t.file) {
    // Deleted through the handle, so that only the held file goes, while
    // this run holds it (Wine unlinks at the close only a name that still
    // leads to it); by name only should that fail, and only while the name
    // leads to the held file: what another program put there stays.
    const HANDLE h = handle_of(t.file);
    FILE_DISPOSITION_INFO gone{TRUE};
    if (!SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) && !t.path.empty()) {
      try {
        by_name = names_held(h, long_path(t.path));
      } catch (...) {  // out of memory: left for a later run's sweep
      }
    }
    std::fclose(t.file);
  }
  if (by_name) {
    try {
      DeleteFileW(long_path(t.path).c_str());
    } catch (...) {  // out of memory: left for a later run's sweep
    }
  }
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
