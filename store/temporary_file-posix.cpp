#include "store/temporary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

void discard_temporary(temporary_file& t) noexcept {
  // Removed while still open, so the name goes while this run holds it.
  if (!t.path.empty()) unlink(t.path.c_str());
  if (t.file) std::fclose(t.file);
  t = {};
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace deckfetch::store
