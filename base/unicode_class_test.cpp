#include "base/unicode_class.h"

#include <gtest/gtest.h>

namespace deckfetch::base {
namespace {

TEST(DisplayWidth, CountsWideCharactersTwiceAndMarksNone) {
  struct row {
    char32_t c;
    int expected;
  };
  const row rows[] = {
      {U'a', 1},   {U'模', 2},  {U'　', 2},  // the ideographic space
      {U'，', 2},  {U'Ａ', 2},  {U'ｱ', 1},  // full-width forms, a half-width katakana
      {U'가', 2},  {U'😀', 2},   {0x20000, 2},  // Hangul, an emoji, CJK beyond the first plane
      {U'…', 2},   {U'·', 2},   {U'é', 2},  // East Asian Ambiguous, wide on a Chinese console
      {0x0301, 0}, {0x20DD, 0}, {0x200B, 0},  // a combining accent, an enclosing circle, a zero-width space
      {0xFE0F, 0}, {0x00AD, 2}, {U'-', 1},  // a variation selector; the soft hyphen shows
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(r.c));
    EXPECT_EQ(r.expected, display_width(r.c));
  }
}

}  // namespace
}  // namespace deckfetch::base
