#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/messages.h"
#include "base/system_message-win32.h"
#include "base/utf16-win32.h"
#include "store/files.h"
#include "store/long_path-win32.h"
#include "store/origin.h"

namespace deckfetch::store {

namespace {

int errno_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

bool is_reserved_device(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$")
    return true;
  if (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0) return false;
  // A digit, or a superscript one, two or three (U+00B9, U+00B2, U+00B3).
  const std::string_view digit = std::string_view(stem).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
         digit == "\xC2\xB3";
}

}  // namespace

const char* const download_folder = "\\newnew\\";

std::filesystem::path native_path(const std::string& path) { return std::filesystem::path(base::widen(path)); }

namespace {

// Windows' words for `error`, with its number, which a search finds them by
// in any language.
std::string windows_reason(DWORD error) {
  // TRANSLATORS: Windows' own words for a failure, then its number.
  if (error == ERROR_SHARING_VIOLATION)
    return base::message("%s (Windows error %s)", base::message("another program has the file open"), "32");
  const std::string why = base::system_message(error);
  return base::message("%s (Windows error %s)", why.empty() ? base::error_words(errno_for(error)) : why,
                       std::to_string(error));
}

}  // namespace

// A failure of the C runtime's own, with no Windows error behind it, has
// errno alone: each function here whose failure can be the C runtime's
// clears the last error before it calls the C runtime, which would
// otherwise still hold an earlier call's harmless failure.
std::string failure_reason() {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? base::error_words(errno) : windows_reason(error);
}

namespace {

// The file at `path` opened through its long form, as a C stream.
std::FILE* open_file(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                     int flags, const char* mode) {
  const HANDLE h = CreateFileW(long_path(path).c_str(), access, share, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = errno_for(GetLastError());
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (!file) _close(fd);
  return file;
}

}  // namespace

std::FILE* open_for_reading(const std::string& path) {
  return open_file(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, _O_RDONLY, "rb");
}

temporary_file create_temporary(const std::string& path) {
  // Shared with no one, and held until the file has its name or is gone:
  // while this run has it open, no other run or program can open, rename or
  // delete it (remove_unless_held()). DELETE lets this run rename and remove
  // it through this handle.
  std::FILE* file = open_file(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW, _O_RDWR, "w+b");
  if (!file) return {};
  return {file, path};
}

namespace {

HANDLE handle_of(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

}  // namespace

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

bool sync_stored(const std::string& path) {
  // FlushFileBuffers takes a handle with write access, which a read-only
  // file, or one another program holds without sharing it, refuses.
  const HANDLE h = CreateFileW(long_path(path).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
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
  return GetFileSizeEx(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(t.file))), &size) ? size.QuadPart : -1;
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
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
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

bool place_temporary(temporary_file& t, const std::string& path, const std::string& doing) {
  // Named through the handle this run holds, so that the file is never let
  // go of before it has its name; ReplaceIfExists false: a name that is
  // taken stays as it is.
  const std::wstring target = long_path(path);
  const HANDLE h = handle_of(t.file);
  if (const DWORD error = rename_held(h, target); error != ERROR_SUCCESS) {
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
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
  if (flushed) return true;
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

// The names last once place_temporary() has flushed the file.
void sync_folder(const std::string&, const std::string&) {}

void mark_origin(const std::string& path, const std::string& link, const std::string& referrer) noexcept {
  try {
    // A volume without streams (FAT, some shares; Wine's folders) would take
    // "name:Zone.Identifier" for a file of its own, or refuse it.
    // The volume's path is no longer than the file's, which passes MAX_PATH
    // at any length in its long form.
    const std::wstring full = long_path(path);
    std::vector<wchar_t> volume(full.size() + 1);
    DWORD flags = 0;
    if (!GetVolumePathNameW(full.c_str(), volume.data(), static_cast<DWORD>(volume.size())) ||
        !GetVolumeInformationW(volume.data(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ||
        (flags & FILE_NAMED_STREAMS) == 0)
      return;
    const std::wstring stream = full + L":Zone.Identifier";
    // CREATE_NEW: a mark already there is left as it is. Any failure leaves
    // the file unmarked. A temporary file is held open with DELETE access,
    // which a stream of it opened without FILE_SHARE_DELETE could conflict
    // with; sharing is otherwise kept per stream.
    const HANDLE h = CreateFileW(stream.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const std::string text = zone_identifier(link, referrer);
    DWORD written = 0;
    const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(h);
    if (!ok) DeleteFileW(stream.c_str());  // no half mark
  } catch (...) {  // out of memory: unmarked
  }
}

unsigned long process_id() { return GetCurrentProcessId(); }

void remove_unless_held(const std::string& path) noexcept {
  try {
    // A run holds its file open without sharing until the file has its
    // name or is gone, so deleting it fails with a sharing violation
    // wherever that run is, on this machine or another: the file stays.
    DeleteFileW(long_path(path).c_str());
  } catch (...) {  // out of memory: left for a later run
  }
}

// Windows refuses < > : " | ? * and control characters in a name, names of
// devices (CON, NUL, COM1, … COM¹, LPT³, with any extension), and ignores
// trailing dots and blanks.
std::string platform_file_name(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      c = '_';
  for (size_t i = name.size(); i > 0 && (name[i - 1] == '.' || name[i - 1] == ' '); --i) name[i - 1] = '_';
  if (is_reserved_device(name)) name.insert(0, "_");
  return name;
}

namespace {

// Wine keeps each file in a folder of the Unix file system under it, whose
// limit is 255 bytes of UTF-8.
bool under_wine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

}  // namespace

size_t platform_name_length(std::string_view name) { return under_wine() ? name.size() : base::widen(name).size(); }

}  // namespace deckfetch::store
