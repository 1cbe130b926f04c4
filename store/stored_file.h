// store/stored_file.h: reading and syncing a file already stored under its
// name. Paths are UTF-8.
#pragma once

#include <cstdio>
#include <string>

namespace deckfetch::store {

// Opens the file at `path` for reading, on Windows held so that no name of it
// can be moved or removed; nullptr when it cannot, when `path` is a symbolic
// link (a reparse point; under Wine, a file outside its folder) or no regular
// file (a FIFO or a device, whose reading could wait for ever).
std::FILE* open_for_reading(const std::string& path);

// Whether the file open as `file` has names beside the one it was opened by
// (hard links); true when that cannot be told.
bool has_other_names(std::FILE* file);

// Waits until the file open as `file` (open_for_reading()), stored by
// whatever run or program, is on the disk with its marks; false with errno
// when that fails. On Windows a file this run may not write is left
// unflushed, and true.
bool sync_stored(std::FILE* file);

}  // namespace deckfetch::store
