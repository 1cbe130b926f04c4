#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/failure.h"
#include "base/messages.h"
#include "store/files.h"

// What only Linux has: renaming without replacing, open file description
// locks, and the user.xdg attributes. A port to another POSIX system
// starts here.

namespace deckfetch::store {

namespace {

// Takes a write lock on all of `fd` at once, for as long as this open file
// description lives (not the process: a lock that another open of the same
// file, in this process too, cannot take).
int lock_whole(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &whole);
}

bool no_locks_here(int error) { return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP; }

// Whether `path` still names the file open as `fd`.
bool still_named(int fd, const std::string& path) {
  struct stat open_one {}, named {};
  return fstat(fd, &open_one) == 0 && lstat(path.c_str(), &named) == 0 && open_one.st_dev == named.st_dev &&
         open_one.st_ino == named.st_ino;
}

}  // namespace

temporary_file create_temporary(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return {};
  // A sweep that opened the name in the moment before the lock removes it:
  // the name is then as good as taken.
  if ((lock_whole(fd) != 0 && !no_locks_here(errno)) || !still_named(fd, path)) {
    close(fd);
    errno = EEXIST;
    return {};
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    unlink(path.c_str());
    close(fd);
    errno = error;
    return {};
  }
  return {file, path};
}

bool place_temporary(temporary_file& t, const std::string& path, const std::string& doing) {
  // Renamed while still open, so this run holds the file until it has its
  // name.
  bool placed = renameat2(AT_FDCWD, t.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
  if (!placed && (errno == EINVAL || errno == ENOSYS)) {
    // The file system cannot rename without replacing; a hard link cannot
    // replace either.
    placed = link(t.path.c_str(), path.c_str()) == 0;
    if (placed) unlink(t.path.c_str());
  }
  if (placed) {
    std::fclose(t.file);  // synced already: nothing is left to fail
    t = {};
    return true;
  }
  if (errno == EEXIST) return false;
  throw base::failure(base::message("%s: %s", doing, std::strerror(errno)));
}

void remove_unless_held(const std::string& path, unsigned long) noexcept {
  // The lock, not the process number, tells: numbers repeat across process
  // namespaces and machines. Only a file whose lock this run can take at
  // once, and that still bears the name, goes; every remover holds the lock
  // while it removes, so two sweeps never remove one another's files.
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat s {};
  if (fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && lock_whole(fd) == 0 && still_named(fd, path))
    unlink(path.c_str());
  close(fd);
}

void mark_origin(const std::string& path, const std::string& link, const std::string& referrer) noexcept {
  const std::pair<const char*, const std::string*> marks[] = {{"user.xdg.origin.url", &link},
                                                              {"user.xdg.referrer.url", &referrer}};
  bool set[2] = {false, false};
  for (size_t i = 0; i < 2; ++i) {
    const auto& [name, value] = marks[i];
    if (setxattr(path.c_str(), name, value->data(), value->size(), XATTR_CREATE) == 0) {
      set[i] = true;
    } else if (errno != EEXIST) {
      // Too long for the file system, not allowed, not supported, no room:
      // the file goes unmarked rather than half marked.
      for (size_t j = 0; j < i; ++j)
        if (set[j]) removexattr(path.c_str(), marks[j].first);
      return;
    }
  }
}

}  // namespace deckfetch::store
