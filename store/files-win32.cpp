#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/failure.h"
#include "store/files.h"
#include "store/origin.h"
#include "base/utf16-win32.h"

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
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

std::filesystem::path native_path(const std::string& path) { return std::filesystem::path(base::widen(path)); }

namespace {

// The "\\?\" form of `path`, which passes MAX_PATH; the Win32 file calls
// take it, the C++ library does not.
std::wstring long_path(const std::string& path) {
  const std::wstring wide = base::widen(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  return L"\\\\?\\" + full;
}

}  // namespace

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

std::FILE* open_new_file(const std::string& path) {
  return open_file(path, GENERIC_WRITE, 0, CREATE_NEW, _O_WRONLY, "wb");
}

std::FILE* open_for_reading(const std::string& path) {
  return open_file(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, _O_RDONLY, "rb");
}

bool place_without_replacing(const std::string& temp, const std::string& path,
                             const std::string& doing) {
  if (MoveFileExW(long_path(temp).c_str(), long_path(path).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  errno = errno_for(error);
  throw base::failure(doing + ": " + std::strerror(errno));
}

void mark_origin(const std::string& path, const std::string& link, const std::string& referrer,
                 const std::string& doing) {
  // A volume without streams (FAT, some shares; Wine's folders) would take
  // "name:Zone.Identifier" for a file of its own, or refuse it.
  const std::wstring wide = base::widen(path);
  wchar_t volume[MAX_PATH + 1] = L"";
  DWORD flags = 0;
  if (!GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1) ||
      !GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ||
      (flags & FILE_NAMED_STREAMS) == 0)
    return;
  const HANDLE h = CreateFileW((long_path(path) + L":Zone.Identifier").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // There already, or a volume without streams (FAT, some shares).
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_INVALID_NAME ||
        error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION)
      return;
    errno = errno_for(error);
    throw base::failure(doing + ": " + std::strerror(errno));
  }
  const std::string text = zone_identifier(link, referrer);
  DWORD written = 0;
  const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                  written == text.size();
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) {
    errno = errno_for(error);
    throw base::failure(doing + ": " + std::strerror(errno));
  }
}

unsigned long process_id() { return GetCurrentProcessId(); }

bool process_is_running(unsigned long process) {
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
  if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = !GetExitCodeProcess(h, &code) || code == STILL_ACTIVE;
  CloseHandle(h);
  return running;
}

// Windows refuses < > : " | ? * and control characters in a name, names of
// devices (CON, NUL, COM1, … with any extension), and ignores trailing dots
// and blanks.
std::string platform_file_name(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      c = '_';
  for (size_t i = name.size(); i > 0 && (name[i - 1] == '.' || name[i - 1] == ' '); --i) name[i - 1] = '_';
  if (is_reserved_device(name)) name.insert(0, "_");
  return name;
}

}  // namespace deckfetch::store
