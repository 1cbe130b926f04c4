#include "store/platform_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace deckfetch::store {

const char* const download_folder = "/newnew/";

std::filesystem::path native_path(const std::string& path) { return std::filesystem::u8path(path); }

std::string platform_file_name(std::string name) { return name; }

bool folder_refuses_name(const std::string& folder, const std::string& name) {
  // Made to tell, as nothing else does: a folder answers a lookup of a name
  // it would refuse as one of a name that is free (exFAT through FUSE says
  // ENOENT to both).
  const std::string path = folder + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0) {
    struct stat made {
    }, named{};
    if (fstat(fd, &made) == 0 && lstat(path.c_str(), &named) == 0 && made.st_dev == named.st_dev &&
        made.st_ino == named.st_ino)
      unlink(path.c_str());
    close(fd);
    return false;
  }
  if (errno != ENOENT && errno != EINVAL && errno != EILSEQ && errno != ENAMETOOLONG) return false;
  struct stat s {};
  return stat(folder.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

size_t platform_name_length(std::string_view name) { return name.size(); }

}  // namespace deckfetch::store
