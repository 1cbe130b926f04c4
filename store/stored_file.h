// store/stored_file.h: what is stored under its name: a file read and
// synced, and the folders made and synced. Paths are UTF-8.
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

// Asks that the names just given in `folder` be made durable: an fsync, or on
// EINVAL a syncfs, which need not reach a FUSE file system's disk; nothing on
// Windows (place_temporary() did it). Throws failure "`doing`: reason".
void sync_folder(const std::string& folder, const std::string& doing);

// Makes `folder` with the parents it lacks, and syncs each of them and the
// folder that holds the first (sync_folder()). Throws failure "creating
// folder `folder`: reason".
void make_folder(const std::string& folder);

}  // namespace deckfetch::store
