#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "store/files.h"

// What any POSIX system does alike; what only Linux has is in
// store/files-linux.cpp.

namespace deckfetch::store {

const char* const download_folder = "/newnew/";

std::filesystem::path native_path(const std::string& path) { return std::filesystem::u8path(path); }

std::string failure_reason() { return std::strerror(errno); }

std::FILE* open_for_reading(const std::string& path) {
  // Opened without waiting, and kept only if it is a regular file: opening a
  // FIFO waits for a writer, and reading one or a device may never end.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat s {};
  std::FILE* file = nullptr;
  if (fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && fcntl(fd, F_SETFL, 0) == 0) file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

size_t write_temporary(temporary_file& t, const char* data, size_t size) {
  return std::fwrite(data, 1, size, t.file);
}

bool sync_temporary(temporary_file& t) { return std::fflush(t.file) == 0 && fsync(fileno(t.file)) == 0; }

bool sync_stored(const std::string& path) {
  std::FILE* file = open_for_reading(path);
  if (!file) return false;
  const bool synced = fsync(fileno(file)) == 0;
  const int error = errno;
  std::fclose(file);
  errno = error;
  return synced;
}

bool same_file(std::FILE* a, std::FILE* b) {
  struct stat x {}, y {};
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

std::string platform_file_name(std::string name) { return name; }

size_t platform_name_length(std::string_view name) { return name.size(); }

}  // namespace deckfetch::store
