#include "store/temporary_file.h"

#include <cstring>
#include <vector>

// What the platforms' file operations share.

namespace deckfetch::store {

bool same_bytes(temporary_file& t, std::FILE* other) {
  // A name that leads to the temporary file itself would hold its bytes, and
  // the download would go with the file; one that leads to another run's
  // would lose them when that run names its file.
  if (same_file(other, t.file) || held_by_a_run(other)) return false;
  // Read back through the handle held: a second open of a file held locked
  // for writing fails on shares that keep such locks per handle.
  if (std::fflush(t.file) != 0 || std::fseek(t.file, 0, SEEK_SET) != 0 || std::fseek(other, 0, SEEK_SET) != 0)
    return false;
  std::vector<char> p(64 * 1024), q(64 * 1024);
  for (;;) {
    const size_t m = std::fread(p.data(), 1, p.size(), t.file);
    const size_t n = std::fread(q.data(), 1, q.size(), other);
    if (m != n || std::memcmp(p.data(), q.data(), m) != 0) return false;
    if (m < p.size()) return std::feof(t.file) && std::feof(other);
  }
}

}  // namespace deckfetch::store
