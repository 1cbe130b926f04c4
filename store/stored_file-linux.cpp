#include "store/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/failure.h"
#include "base/messages.h"
#include "store/names.h"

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

void sync_folder(const std::string& folder, const std::string& doing) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw base::failure(base::message("%s: %s", doing, std::strerror(errno)));
  // EINVAL: a file system that cannot sync a folder alone (some network and
  // FUSE file systems); syncing all of it takes the names along.
  const bool synced = fsync(fd) == 0 || (errno == EINVAL && syncfs(fd) == 0);
  const int error = errno;
  close(fd);
  if (!synced) throw base::failure(base::message("%s: %s", doing, std::strerror(error)));
}

void make_folder(const std::string& folder) {
  // A file is only as lasting as the names of the folders above it.
  const std::string doing = base::message("creating folder %s", folder);
  // The folders made, the deepest first, then the one that holds them.
  std::vector<std::filesystem::path> synced;
  std::error_code ec;
  for (auto p = native_path(folder).parent_path();; p = p.parent_path()) {
    synced.push_back(p);
    if (std::filesystem::exists(p, ec) || p == p.parent_path() || p.parent_path().empty()) break;
  }
  if (!std::filesystem::create_directories(native_path(folder), ec) && ec)
    throw base::failure(base::message("%s: %s", doing, base::error_words(ec)));
  for (const auto& p : synced) sync_folder(p.u8string(), doing);
}

}  // namespace deckfetch::store
