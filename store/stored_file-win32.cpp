#include "store/stored_file.h"

#include <fcntl.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "store/file_failure-win32.h"
#include "store/long_path-win32.h"
#include "store/stream-win32.h"

namespace deckfetch::store {

std::FILE* open_for_reading(const std::string& path) {
  std::FILE* file = open_stream(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, _O_RDONLY, "rb");
  if (file && GetFileType(handle_of(file)) != FILE_TYPE_DISK) {
    std::fclose(file);
    errno = EINVAL;
    return nullptr;
  }
  return file;
}

bool sync_stored(const std::string& path) {
  // FlushFileBuffers takes a handle with write access, which a read-only
  // file, or one another program holds without sharing it, refuses.
  const HANDLE h =
      CreateFileW(long_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

}  // namespace deckfetch::store
