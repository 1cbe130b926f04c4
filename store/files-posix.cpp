#include <fcntl.h>
#include <signal.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "base/failure.h"
#include "store/files.h"

namespace deckfetch::store {

std::filesystem::path native_path(const std::string& path) { return std::filesystem::u8path(path); }

std::FILE* open_new_file(const std::string& path) { return std::fopen(path.c_str(), "wbx"); }

std::FILE* open_for_reading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

bool place_without_replacing(const std::string& temp, const std::string& path,
                             const std::string& doing) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno == EINVAL || errno == ENOSYS) {
    // The file system cannot rename without replacing; a hard link cannot
    // replace either.
    if (link(temp.c_str(), path.c_str()) == 0) {
      std::remove(temp.c_str());
      return true;
    }
    if (errno == EEXIST) return false;
  }
  throw base::failure(doing + ": " + std::strerror(errno));
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

bool process_is_running(unsigned long process) {
  if (process == 0 || process > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())) return false;
  return kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

void mark_origin(const std::string& path, const std::string& link, const std::string& referrer,
                 const std::string& doing) {
  for (const auto& [name, value] : {std::pair{"user.xdg.origin.url", &link}, {"user.xdg.referrer.url", &referrer}}) {
    if (setxattr(path.c_str(), name, value->data(), value->size(), XATTR_CREATE) == 0 || errno == EEXIST) continue;
    if (errno == ENOTSUP || errno == EPERM) return;  // no user attributes here
    throw base::failure(doing + ": " + std::strerror(errno));
  }
}

std::string platform_file_name(std::string name) { return name; }

}  // namespace deckfetch::store
