#include "store/origin.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <utility>

// The user.xdg attributes are Linux's.

namespace deckfetch::store {

void mark_origin(std::FILE* file, const std::string&, const std::string& link, const std::string& referrer) noexcept {
  // Through the descriptor: a name could lead elsewhere by now.
  const int fd = fileno(file);
  const std::pair<const char*, const std::string*> marks[] = {{"user.xdg.origin.url", &link},
                                                              {"user.xdg.referrer.url", &referrer}};
  bool set[2] = {false, false};
  for (size_t i = 0; i < 2; ++i) {
    const auto& [name, value] = marks[i];
    if (fsetxattr(fd, name, value->data(), value->size(), XATTR_CREATE) == 0) {
      set[i] = true;
    } else if (errno != EEXIST) {
      // Too long for the file system, not allowed, not supported, no room:
      // the file goes unmarked rather than half marked.
      for (size_t j = 0; j < i; ++j)
        if (set[j]) fremovexattr(fd, marks[j].first);
      return;
    }
  }
}

}  // namespace deckfetch::store
