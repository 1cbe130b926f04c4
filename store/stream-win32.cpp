/*
 * Opens a file by CreateFileW on its long path, then hands the handle to a C runtime descriptor
 * and that descriptor to a C stream, undoing each earlier step when a later one fails; handle_of()
 * finds the handle under a stream again.
 */
#include "store/stream-win32.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

#include "store/file_failure-win32.h"
#include "store/long_path-win32.h"

namespace deckfetch::store {

std::FILE* open_stream(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD attributes,
                       int flags, const char* mode) {
  const HANDLE h = CreateFileW(long_path(path).c_str(), access, share, nullptr, disposition, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = errno_for(GetLastError());
    return nullptr;
  }
  // Cleared before the C runtime calls, so their own failures leave no earlier Windows error
  // behind.
  SetLastError(ERROR_SUCCESS);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  // The descriptor owns the handle now, so closing it closes the handle too.
  if (!file) _close(fd);
  return file;
}

// The C runtime keeps the handle as an integer.
// NOLINTNEXTLINE(performance-no-int-to-ptr)
HANDLE handle_of(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

}  // namespace deckfetch::store
