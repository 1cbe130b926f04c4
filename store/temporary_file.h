// store/temporary_file.h: the hidden file a download is written to, from its
// creation until it has its name or is gone, and the words for a failed file
// call. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace deckfetch::store {

// A download's temporary file, held by this run alone from creation until it
// is placed or discarded: no sweep of another run removes it (one on another
// machine too, where the folder's locks or sharing reach that far).
struct temporary_file {
  std::FILE* file = nullptr;  // nullptr once closed
  std::string path;  // empty once placed or discarded
};

// Creates the file at `path`, which must not exist, for writing and reading
// back; `file` is nullptr with errno set when that fails, EEXIST for a name
// taken (or held that moment by another run's sweep): try the next name.
temporary_file create_temporary(const std::string& path);

// Writes the `size` bytes at `data` into `t` through its buffer; returns the
// number written, fewer when that fails (failure_reason() tells why).
size_t write_temporary(temporary_file& t, const char* data, size_t size);

// Writes out what `t` buffers and waits until its bytes and its marks
// (mark_origin()) are on the disk; false with errno when that fails.
bool sync_temporary(temporary_file& t);

// The size of `t` on the disk in bytes, once sync_temporary() has written out
// its buffer; -1 when that cannot be told.
std::int64_t stored_size(const temporary_file& t);

// Whether `a` and `b` are open on one file (device and inode; on Windows
// volume and file ID); false when that cannot be told.
bool same_file(std::FILE* a, std::FILE* b);

// Whether `file` is open on a temporary file that a run holds; false when that
// cannot be told, and always on Windows, where such a file does not open.
bool held_by_a_run(std::FILE* file);

// What became of place_temporary()'s name.
enum class placement {
  placed,  // `t` has the name and is closed
  taken,  // a file or a link is there
  refused,  // the folder, which is there, cannot hold the name; `t` is still held
};

// Gives the synced `t` the name `path`, never replacing a file there. Throws
// failure "`doing`: reason" on other trouble, the file unnamed unless only
// Windows' flush failed, and when a name does not lead to `t`.
placement place_temporary(temporary_file& t, const std::string& path, const std::string& doing);

// Removes and closes whatever is left of `t`: nothing once it is placed. Its
// name goes only while it still leads to `t`.
void discard_temporary(temporary_file& t) noexcept;

// Removes the temporary file at `path` unless a run holds it or that cannot be
// told; leaves what is no regular file.
void remove_unless_held(const std::string& path) noexcept;

// This process's number, to keep temporary names apart.
unsigned long process_id();

// Why the store's file call just made failed, in the system's words (on
// Windows its text in the user's language and the error's number; the C
// runtime's for its own failures). Call it before anything else can fail.
std::string failure_reason();

}  // namespace deckfetch::store
