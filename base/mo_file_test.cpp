/*
 * Tests find_translation on catalogues built in memory by mo_bytes, in both byte orders, then on
 * every truncation, on a bad offset and on strings without their NUL, and finally on the built-in
 * Chinese catalogue. mo_bytes writes a 28-byte header, the originals' table, the translations'
 * table, then all the strings, so the tests can compute byte positions from those sizes.
 */
#include "base/mo_file.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace deckfetch::base {
namespace {

// A catalogue of `pairs` (sorted by their originals) in the layout msgfmt
// writes, in either byte order.
std::string mo_bytes(const std::vector<std::pair<std::string, std::string>>& pairs, bool big_endian) {
  std::string out;
  const auto word = [&](std::uint32_t w) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(w >> (big_endian ? 24 - 8 * i : 8 * i));
  };
  const auto n = static_cast<std::uint32_t>(pairs.size());
  // The header is seven 4-byte words; each table holds n pairs of 8 bytes. For two pairs the
  // strings therefore start at 28 + 16 + 16 = 60.
  const std::uint32_t originals = 28, translations = originals + 8 * n;
  std::uint32_t strings = translations + 8 * n;
  // The words are the magic, revision 0, the count, the two table offsets, and a hash table size
  // and offset of 0, so there is no hash table.
  word(0x950412de);
  word(0);
  word(n);
  word(originals);
  word(translations);
  word(0);
  word(0);
  std::string text;
  // Originals come first, then translations, so the string bytes follow the tables in that order.
  // Each offset is the start of the strings plus the text written so far.
  for (const bool translated : {false, true})
    for (const auto& [original, translation] : pairs) {
      const std::string& s = translated ? translation : original;
      word(static_cast<std::uint32_t>(s.size()));
      word(strings + static_cast<std::uint32_t>(text.size()));
      text += s + '\0';
    }
  return out + text;
}

TEST(FindTranslation, FindsEachMessageInEitherByteOrder) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"a", "甲"}, {"b %s", "乙 %s"}, {"c", "丙"}};
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian);
    const std::string mo = mo_bytes(pairs, big_endian);
    for (const auto& [original, translation] : pairs) {
      if (original.empty()) continue;
      const char* found = find_translation(mo, original);
      ASSERT_NE(nullptr, found) << original;
      EXPECT_EQ(translation, found);
    }
    // "0", "aa" and "b" fall between originals and "d" after them; "b" is a prefix of "b %s". All
    // of them end the search without a match, and "" is refused before any search starts.
    for (const char* missing : {"", "0", "aa", "b", "d"}) EXPECT_EQ(nullptr, find_translation(mo, missing)) << missing;
  }
}

TEST(FindTranslation, FindsNothingInWhatIsNoWholeCatalogue) {
  const std::string mo = mo_bytes({{"", "header"}, {"a", "甲"}, {"b", "乙"}}, false);
  // Every shorter piece lacks part of a table or a string, or a string's NUL.
  for (size_t size = 0; size < mo.size(); ++size) {
    // Every size from empty up to one byte short is tried; each cut leaves at least the last
    // string's NUL outside.
    SCOPED_TRACE(size);
    const char* found = find_translation(std::string_view(mo).substr(0, size), "b");
    EXPECT_EQ(nullptr, found);
  }
  std::string wrong_offset = mo;
  // The translations' table starts at 28 + 8 * 3, pair 2 belongs to "b", and + 4 reaches its
  // offset word, whose low byte comes first in little-endian order.
  wrong_offset[28 + 8 * 3 + 8 * 2 + 4] = '\x7f';  // the translation of "b" starts past the end
  EXPECT_EQ(nullptr, find_translation(wrong_offset, "b"));
  // Neither byte order of this text's first four bytes gives the magic, so the lookup stops there.
  EXPECT_EQ(nullptr, find_translation("not a catalogue at all", "a"));
}

TEST(FindTranslation, FindsNothingWhereAStringLacksItsNul) {
  const std::string mo = mo_bytes({{"", "header"}, {"a", "甲"}, {"b", "乙"}}, false);
  // The strings start after the 28-byte header and two tables of three 8-byte pairs, at byte 76.
  const size_t strings = 28 + 8 * 3 + 8 * 3;
  struct row {
    const char* text;  // whose NUL becomes another byte
    const char* looked_up;
  };
  // An original that runs into the next string, a translation that does,
  // and the last string, which runs to the end.
  const row rows[] = {{"a", "a"}, {"甲", "a"}, {"乙", "b"}};
  // The unchanged catalogue finds both keys, so each failure below comes from the changed byte
  // alone.
  ASSERT_NE(nullptr, find_translation(mo, "a"));
  ASSERT_NE(nullptr, find_translation(mo, "b"));
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    // Starting the search at the strings keeps table bytes from matching.
    const size_t at = mo.find(std::string(r.text) + '\0', strings);
    ASSERT_NE(std::string::npos, at);
    std::string changed = mo;
    // Overwriting the NUL makes string() reject that entry. An original fails during the search,
    // and a translation fails when it is read.
    changed[at + std::string_view(r.text).size()] = 'x';
    EXPECT_EQ(nullptr, find_translation(changed, r.looked_up));
  }
}

// These rows must match the compiled catalogue's texts byte for byte, so a changed translation
// there fails here.
TEST(BuiltInCatalogue, IsTheChineseOneOfPoZhCn) {
  struct row {
    const char* english;
    const char* chinese;
  };
  const row rows[] = {
      {"error: %s", "错误：%s"},
      {"input \"%s\" is not a category number: enter a number from 1 to %s",
       "输入的“%s”不是种类编号：请输入 1 到 %s 之间的数字"},
      {"Press Enter to close this window", "按回车键关闭窗口"},
  };
  for (const row& r : rows) {
    const char* found = find_translation(built_in_catalogue(), r.english);
    ASSERT_NE(nullptr, found) << r.english;
    EXPECT_STREQ(r.chinese, found);
  }
  EXPECT_EQ(nullptr, find_translation(built_in_catalogue(), "no such message"));
}

}  // namespace
}  // namespace deckfetch::base
