// store/stored_file.h: reading and syncing a file already stored under its
// name. Paths are UTF-8.
#pragma once

#include <cstdio>
#include <string>

namespace deckfetch::store {

// Opens the file at `path` for reading; nullptr when it cannot, or when it is
// no regular file (a FIFO or a device, whose reading could wait for ever).
std::FILE* open_for_reading(const std::string& path);

// Waits until the file at `path`, stored by whatever run or program, is on
// the disk with its marks; false with errno when that fails. On Windows a
// file this run cannot open for writing is left unflushed, and true.
bool sync_stored(const std::string& path);

}  // namespace deckfetch::store
