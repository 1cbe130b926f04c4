// store/held_name-posix.h: whether a name still leads to a file this run
// holds open, for the POSIX twins of the store.
#pragma once

#include <string>

namespace deckfetch::store {

// Whether `path` itself, not a link there, names the file open as `fd`
// (device and inode); false when that cannot be told.
bool names_held(int fd, const std::string& path);

}  // namespace deckfetch::store
