#include "store/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "store/held_name-posix.h"

// What every POSIX system does alike is here; what only Linux has is in
// store/temporary_file-linux.cpp.

namespace deckfetch::store {

size_t write_temporary(temporary_file& t, const char* data, size_t size) { return std::fwrite(data, 1, size, t.file); }

bool sync_temporary(temporary_file& t) { return std::fflush(t.file) == 0 && fsync(fileno(t.file)) == 0; }

bool same_file(std::FILE* a, std::FILE* b) {
  struct stat x {
  }, y{};
  return fstat(fileno(a), &x) == 0 && fstat(fileno(b), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::int64_t stored_size(const temporary_file& t) {
  struct stat s {};
  return fstat(fileno(t.file), &s) == 0 ? static_cast<std::int64_t>(s.st_size) : -1;
}

bool names_held(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return fstat(fd, &held) == 0 && fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void discard_temporary(temporary_file& t) noexcept {
  // Removed while still open, so the name goes while this run holds it; a
  // file or a link another program put there instead stays.
  if (!t.path.empty() && t.file && names_held(fileno(t.file), t.path)) unlink(t.path.c_str());
  if (t.file) std::fclose(t.file);
  t = {};
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace deckfetch::store
