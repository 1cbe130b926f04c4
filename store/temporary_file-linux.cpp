#include "store/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/failure.h"
#include "base/messages.h"

// Renaming without replacing and open file description locks are Linux's
// own (create_temporary, held_by_a_run, place_temporary, remove_unless_held);
// the rest is POSIX, which a port to another POSIX system keeps as it is.

namespace deckfetch::store {

namespace {

// Whether `path` itself, not a link there, names the file open as `fd`
// (device and inode); false when that cannot be told.
bool names_held(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return fstat(fd, &held) == 0 && fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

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

// Whether the names `a` and `b`, links or not, are one file's.
bool one_file(const std::string& a, const std::string& b) {
  struct stat x {
  }, y{};
  return lstat(a.c_str(), &x) == 0 && lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Whether `error`, from the step that was to give the file open as `fd` the
// name `path`, says that the folder refuses the name: the folder is there,
// and the temporary name `held` still leads to the file.
bool refuses_name(int error, int fd, const std::string& held, const std::string& path) {
  if (error != ENOENT && error != EINVAL && error != EILSEQ) return false;
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  struct stat s {};
  return stat(folder.empty() ? "." : folder.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && names_held(fd, held);
}

}  // namespace

temporary_file create_temporary(const std::string& path) {
  // Read back through this descriptor (same_bytes()), never opened again.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return {};
  // A sweep that opened the name in the moment before the lock removes it:
  // the name is then as good as taken.
  if ((lock_whole(fd) != 0 && !no_locks_here(errno)) || !names_held(fd, path)) {
    close(fd);
    errno = EEXIST;
    return {};
  }
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) {
    const int error = errno;
    unlink(path.c_str());
    close(fd);
    errno = error;
    return {};
  }
  return {file, path};
}

size_t write_temporary(temporary_file& t, const char* data, size_t size) { return std::fwrite(data, 1, size, t.file); }

bool sync_temporary(temporary_file& t) { return std::fflush(t.file) == 0 && fsync(fileno(t.file)) == 0; }

std::int64_t stored_size(const temporary_file& t) {
  struct stat s {};
  return fstat(fileno(t.file), &s) == 0 ? static_cast<std::int64_t>(s.st_size) : -1;
}

bool same_file(std::FILE* a, std::FILE* b) {
  struct stat x {
  }, y{};
  return fstat(fileno(a), &x) == 0 && fstat(fileno(b), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool held_by_a_run(std::FILE* file) {
  // A run holds its file under a write lock (create_temporary()), which a
  // read lock would conflict with.
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  return fcntl(fileno(file), F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

placement place_temporary(temporary_file& t, const std::string& path, const std::string& doing) {
  const auto fail = [&](int error) { return base::failure(base::message("%s: %s", doing, std::strerror(error))); };
  const int fd = fileno(t.file);
  // A refused name is told only by the step that gives it: a lookup answers
  // for it as for a free one (exFAT through FUSE: ENOENT).
  const auto refused_or_fail = [&](int error) {
    if (refuses_name(error, fd, t.path, path)) return placement::refused;
    throw fail(error);
  };
  const auto replaced = [&] {
    // TRANSLATORS: why a download was not stored: its unfinished file was
    // swapped for another file or a link while the download ran.
    const std::string why = base::message("the unfinished file was replaced by another program");
    return base::failure(base::message("%s: %s", doing, why));
  };
  const auto placed = [&t] {
    std::fclose(t.file);  // synced already: nothing is left to fail
    t = {};
    return placement::placed;
  };
  // Another program of the user's may have put a file or a link under the
  // temporary name; only the file this run wrote gets the name. What is left
  // is the instant between a check and the step it comes before.
  if (!names_held(fd, t.path)) throw replaced();
  // Renamed while still open, so this run holds the file until it has its
  // name.
  if (renameat2(AT_FDCWD, t.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    if (names_held(fd, path)) return placed();
    // Swapped in the instant before: the other file goes back, unless
    // something took its name meanwhile.
    renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, t.path.c_str(), RENAME_NOREPLACE);
    throw replaced();
  }
  if (errno == EEXIST) return placement::taken;
  if (errno != EINVAL && errno != ENOSYS) return refused_or_fail(errno);
  // The file system cannot rename without replacing (NFS, some FUSE file
  // systems), or refuses the name (vfat): a hard link cannot replace either.
  if (!names_held(fd, t.path)) throw replaced();
  if (link(t.path.c_str(), path.c_str()) == 0) {
    if (!names_held(fd, path)) {
      // A link to the other file, while that file keeps its own name.
      if (one_file(path, t.path)) unlink(path.c_str());
      throw replaced();
    }
    if (names_held(fd, t.path)) unlink(t.path.c_str());
    return placed();
  }
  if (errno == EEXIST) return placement::taken;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return refused_or_fail(errno);
  // Nor can it link (exFAT through FUSE, vfat): the name is taken first by
  // an empty file, created exclusively, which the rename then replaces.
  const int taken = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (taken < 0) return errno == EEXIST ? placement::taken : refused_or_fail(errno);
  // Closed first: a FUSE file system keeps a replaced file that is open
  // under a hidden name of its own.
  struct stat ours {};
  const bool known = fstat(taken, &ours) == 0;
  close(taken);
  const auto remove_ours = [&] {
    struct stat named {};
    if (known && lstat(path.c_str(), &named) == 0 && named.st_dev == ours.st_dev && named.st_ino == ours.st_ino)
      unlink(path.c_str());
  };
  if (!names_held(fd, t.path)) {
    remove_ours();
    throw replaced();
  }
  if (rename(t.path.c_str(), path.c_str()) == 0) {
    if (names_held(fd, path)) return placed();
    // Nothing here renames without replacing: the other file goes back only
    // while its name is free.
    struct stat there {};
    if (lstat(t.path.c_str(), &there) != 0 && errno == ENOENT) rename(path.c_str(), t.path.c_str());
    throw replaced();
  }
  const int error = errno;
  remove_ours();
  throw fail(error);
}

void discard_temporary(temporary_file& t) noexcept {
  // Removed while still open, so the name goes while this run holds it; a
  // file or a link another program put there instead stays.
  if (!t.path.empty() && t.file && names_held(fileno(t.file), t.path)) unlink(t.path.c_str());
  if (t.file) std::fclose(t.file);
  t = {};
}

void remove_unless_held(const std::string& path) noexcept {
  // The lock, not the process number, tells: numbers repeat across process
  // namespaces and machines. Only a file whose lock this run can take at
  // once, and that still bears the name, goes; every remover holds the lock
  // while it removes, so two sweeps never remove one another's files. Only
  // a regular file is opened: opening a device or a FIFO can act on it.
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat s {};
  if (fstat(fd, &s) == 0 && s.st_dev == named.st_dev && s.st_ino == named.st_ino && lock_whole(fd) == 0 &&
      names_held(fd, path))
    unlink(path.c_str());
  close(fd);
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

std::string failure_reason() { return std::strerror(errno); }

}  // namespace deckfetch::store
