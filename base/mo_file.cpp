#include "base/mo_file.h"

#include <cstdint>

namespace deckfetch::base {

namespace {

constexpr std::uint32_t magic = 0x950412de;

// A .mo file in either byte order: a count, then two tables of (length,
// offset) pairs, the originals sorted by their bytes and their
// translations in the same order. Each string is followed by a NUL.
struct catalogue {
  std::string_view bytes;
  bool swapped = false;

  std::uint32_t word(std::uint64_t at, bool* ok) const {
    if (at + 4 > bytes.size()) {
      *ok = false;
      return 0;
    }
    const auto b = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return swapped ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3) : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
  }

  // String `i` of the table at `table`, or nothing when it lies outside.
  std::string_view string(std::uint32_t table, std::uint32_t i, bool* ok) const {
    const std::uint32_t length = word(std::uint64_t{table} + 8ull * i, ok);
    const std::uint32_t offset = word(std::uint64_t{table} + 8ull * i + 4, ok);
    if (!*ok || std::uint64_t{offset} + length + 1 > bytes.size() || bytes[offset + length] != '\0') {
      *ok = false;
      return {};
    }
    return bytes.substr(offset, length);
  }
};

}  // namespace

const char* find_translation(std::string_view mo, std::string_view english) {
  if (english.empty()) return nullptr;
  catalogue c{mo};
  bool ok = true;
  if (c.word(0, &ok) != magic) {
    c.swapped = true;
    if (c.word(0, &ok) != magic || !ok) return nullptr;
  }
  const std::uint32_t count = c.word(8, &ok), originals = c.word(12, &ok), translations = c.word(16, &ok);
  if (!ok) return nullptr;
  std::uint32_t low = 0, high = count;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const std::string_view original = c.string(originals, middle, &ok);
    if (!ok) return nullptr;
    if (original == english) {
      const std::string_view text = c.string(translations, middle, &ok);
      return ok && !text.empty() ? text.data() : nullptr;
    }
    if (original < english)
      low = middle + 1;
    else
      high = middle;
  }
  return nullptr;
}

}  // namespace deckfetch::base
