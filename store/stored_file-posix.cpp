#include "store/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace deckfetch::store {

std::FILE* open_for_reading(const std::string& path) {
  // Opened without waiting, and kept only if it is a regular file: opening a
  // FIFO waits for a writer, and reading one or a device may never end.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat s {};
  std::FILE* file = nullptr;
  if (fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && fcntl(fd, F_SETFL, 0) == 0) file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

bool has_other_names(std::FILE* file) {
  struct stat s {};
  return fstat(fileno(file), &s) != 0 || s.st_nlink > 1;
}

bool sync_stored(std::FILE* file) { return fsync(fileno(file)) == 0; }

}  // namespace deckfetch::store
