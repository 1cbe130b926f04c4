// store/temporary_file.h: the hidden file a download is written to, from its
// creation until it has its name or is gone. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace deckfetch::store {

// A download's temporary file while this run writes it: held by this run
// alone from creation until it is placed or discarded, so that no other
// run, in whatever process namespace or on whatever machine shares the
// folder, removes it or takes its name (remove_unless_held()).
struct temporary_file {
  std::FILE* file = nullptr;  // nullptr once closed
  std::string path;           // empty once placed or discarded
};

// Creates the file at `path` for writing and reading back, failing if it
// exists; `file` is nullptr then, with errno set. A name another run's
// sweep holds at that moment counts as taken (EEXIST): the caller picks the
// next one.
temporary_file create_temporary(const std::string& path);

// Writes the `size` bytes at `data` into `t`, through its buffer; the
// number written, fewer when that fails, failure_reason() then telling why.
size_t write_temporary(temporary_file& t, const char* data, size_t size);

// Writes out what `t` buffers and waits until its bytes, and its marks
// (mark_origin()), are on the disk; false with errno when that fails.
bool sync_temporary(temporary_file& t);

// The size of the file `t` on the disk, in bytes, once what it buffers is
// written out (sync_temporary()); -1 when that cannot be told.
std::int64_t stored_size(const temporary_file& t);

// Whether the file at `path` holds the same bytes as `t`, which is read
// through the handle this run holds (a lock or a share that refuses a
// second open of it does not matter). False when `path` leads to `t`'s own
// file (a link to it, or a name that differs in case) or to another run's
// unfinished one (held_by_a_run()), which will not stay under that name;
// to what is not a regular file; or to nothing that can be opened.
bool same_bytes(temporary_file& t, const std::string& path);

// Whether `a` and `b` are open on one file: the same device and inode, on
// Windows the same volume and file ID. False where that cannot be told.
bool same_file(std::FILE* a, std::FILE* b);

// Whether `file` is open on a temporary file that a run holds
// (create_temporary()), this one or another, wherever it runs; false where
// that cannot be told. On Windows always false: such a file cannot be
// opened at all.
bool held_by_a_run(std::FILE* file);

// Gives the synced file `t` the name `path` unless that name is taken, in
// whatever way the file system allows, never replacing what is there;
// false when the name is taken, with `t` still to be discarded. On true `t`
// is done with. A name the file system keeps in another form than `path`'s
// (other than by case: cut to a limit of its own, say) is not given: `t`
// keeps its own name, still to be discarded, and this throws. Throws
// failure "`doing`: reason" for any other trouble; on
// Windows, where the name is made to last through a power cut here (on
// Linux by sync_folder()), trouble after the name is given leaves the file
// under it and `t` done with.
bool place_temporary(temporary_file& t, const std::string& path, const std::string& doing);

// Removes and closes `t`, whatever is left of it.
void discard_temporary(temporary_file& t) noexcept;

// Makes the names just given in `folder` last through a power cut: on
// Linux, the folder synced, or where the file system cannot sync a folder
// (EINVAL) the whole file system it is on; on Windows nothing is left to
// do (place_temporary()). Throws failure "`doing`: reason".
void sync_folder(const std::string& folder, const std::string& doing);

// Removes the temporary file at `path` unless a run holds it
// (create_temporary()), wherever that run is, or whether one does cannot
// be told.
void remove_unless_held(const std::string& path) noexcept;

// This process's number, to keep temporary names apart.
unsigned long process_id();

}  // namespace deckfetch::store
