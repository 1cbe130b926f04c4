#include "base/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace deckfetch::base {
namespace {

std::string hex(std::string_view bytes) {
  std::string out;
  for (const char b : bytes) {
    static const char digits[] = "0123456789ABCDEF";
    out += digits[static_cast<unsigned char>(b) >> 4];
    out += digits[b & 0xF];
    out += ' ';
  }
  return out;
}

TEST(Utf8At, ReadsWellFormedCharactersAndTakesAnyOtherByteAlone) {
  struct row {
    std::string_view text;
    size_t at;
    char32_t code_point;
    size_t length, announced, run;
  };
  constexpr char32_t bad = replacement_character;
  const row rows[] = {
      {"a", 0, U'a', 1, 1, 1},
      {"\xC3\xA9", 0, U'é', 2, 2, 2},
      {"\xE6\xA8\xA1", 0, U'模', 3, 3, 3},
      {"\xF0\x9F\x98\x80", 0, U'😀', 4, 4, 4},
      {"\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4, 4, 4},  // the last code point
      {"\xED\x9F\xBF", 0, 0xD7FF, 3, 3, 3},  // just below the surrogates
      {"\xEE\x80\x80", 0, 0xE000, 3, 3, 3},  // just above them
      {"\xEF\xBF\xBD", 0, bad, 3, 3, 3},  // U+FFFD itself, well-formed
      {"a\xE6\xA8\xA1z", 1, U'模', 3, 3, 3},  // in the middle of the text
      {"\xC3\xA9\xA9", 0, U'é', 2, 2, 3},  // a stray continuation byte after it
      {"a\x80", 0, U'a', 1, 1, 2},
      // a stray continuation byte
      {"\x80", 0, bad, 1, 1, 1},
      {"\xA9\xA9\xA9\xA9\xA9", 0, bad, 1, 1, 4},
      // over-long forms
      {"\xC0\xAF", 0, bad, 1, 2, 2},
      {"\xC1\xBF", 0, bad, 1, 2, 2},
      {"\xE0\x80\xAF", 0, bad, 1, 3, 3},
      {"\xE0\x9F\xBF", 0, bad, 1, 3, 3},
      {"\xF0\x8F\xBF\xBF", 0, bad, 1, 4, 4},
      // surrogates
      {"\xED\xA0\x80", 0, bad, 1, 3, 3},
      {"\xED\xBF\xBF", 0, bad, 1, 3, 3},
      // cut at the end of the text, or by a byte that continues nothing
      {"\xE6\xA8", 0, bad, 1, 3, 2},
      {"a\xF0\x9F\x98", 1, bad, 1, 4, 3},
      {"\xC3", 0, bad, 1, 2, 1},
      {"\xE6\xA8z", 0, bad, 1, 3, 2},
      {"\xF0\x9F\xC3\xA9", 0, bad, 1, 4, 2},
      // past U+10FFFF
      {"\xF4\x90\x80\x80", 0, bad, 1, 4, 4},
      {"\xF5\x80\x80\x80", 0, bad, 1, 4, 4},
      {"\xF8\x90\x80\x80", 0, bad, 1, 4, 4},  // its low bits alone would read as U+10000
      {"\xFF", 0, bad, 1, 4, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << hex(r.text) << "at " << r.at);
    const utf8_character c = utf8_at(r.text, r.at);
    EXPECT_EQ(r.code_point, c.code_point);
    EXPECT_EQ(r.length, c.length);
    EXPECT_EQ(r.announced, c.announced);
    EXPECT_EQ(r.run, c.run);
  }
}

}  // namespace
}  // namespace deckfetch::base
