// store/files.h: the few file operations whose form differs by platform.
// Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace deckfetch::store {

// The download folder as the platform's users write it: "/newnew/", at the
// root of the file system; on Windows "\newnew\", at the root of the
// current drive, or of the share the program was started on.
extern const char* const download_folder;

// `path` as the C++ library's path on this platform (UTF-16 on Windows).
std::filesystem::path native_path(const std::string& path);

// Why the file call just made (one of this header's) failed, in the
// system's own words: on Windows its text for the error (in the user's
// language) and the error's number, a sharing violation said as another
// program having the file open; the C runtime's words for a failure of its
// own. Call it before anything else can fail.
std::string failure_reason();

// Opens the file at `path` for reading; nullptr when it cannot, or when it
// is not a regular file (a folder, a FIFO, a device), whose reading could
// wait without end.
std::FILE* open_for_reading(const std::string& path);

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

// Waits until the file at `path`, stored before by whatever run or program,
// is on the disk with its marks; false with errno when that fails. On
// Windows a file this run may not write cannot be flushed, and is taken as
// it stands.
bool sync_stored(const std::string& path);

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

// Marks the file at `path` with where it came from: the download `link`
// and the page `referrer` it was found on (store/origin.h). On Linux the
// extended attributes user.xdg.origin.url and user.xdg.referrer.url, as
// curl and wget write them; on Windows the stream Zone.Identifier, as
// browsers do. Both move with the file when it is named, so a temporary
// file marked before its sync has its mark once it has its name. A mark
// already there is left as it is. A mark that cannot be set, for whatever
// reason, is left off whole: the file is stored all the same.
void mark_origin(const std::string& path, const std::string& link, const std::string& referrer) noexcept;

// The platform's own limits on a file name `name`, beyond "/", "\" and NUL:
// what it returns is a name the platform takes as it stands, but for its
// length (platform_name_length()).
std::string platform_file_name(std::string name);

// The length of the file name `name` (UTF-8) in the units of the platform's
// limit (name_limit in store/names.h): bytes on Linux, UTF-16 units on
// Windows, where a character outside the BMP counts as two; bytes again
// under Wine, whose folders are Unix ones.
size_t platform_name_length(std::string_view name);

}  // namespace deckfetch::store
