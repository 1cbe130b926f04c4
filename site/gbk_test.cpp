#include "site/gbk.h"

#include <gtest/gtest.h>

namespace deckfetch::site {
namespace {

TEST(DecodeGbk, TurnsGbkIntoUtf8) {
  struct row {
    std::string bytes;
    std::string text;
  };
  const row rows[] = {
      {"", ""},
      {"<a href='x'>", "<a href='x'>"},
      {"\xc4\xa9\xd2\xb3", "末页"},
      {"\xb5\xda\xd2\xbb"
       "PPT",
       "第一PPT"},
      {"\xa3\xa8\xa3\xa9", "（）"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\r\n", "\r\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.text, decode_gbk(r.bytes));
  }
}

TEST(DecodeGbk, BadBytesBecomeReplacementCharacters) {
  // A lead byte with no valid second byte, or at the end, is one bad byte;
  // the byte after it is read anew.
  EXPECT_EQ(
      "a\xef\xbf\xbd\x7f"
      "b",
      decode_gbk("a\x81\x7f"
                 "b"));
  EXPECT_EQ("\xef\xbf\xbd z", decode_gbk("\x81 z"));
  EXPECT_EQ("a\xef\xbf\xbd", decode_gbk("a\xc4"));
}

TEST(DecodeGbk, LargePagesDecodeWhole) {
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "\xc4\xa9\xd2\xb3\n";
  const std::string text = decode_gbk(page);
  EXPECT_EQ(100000u * 7, text.size());
  EXPECT_EQ("末页\n", text.substr(text.size() - 7));
}

}  // namespace
}  // namespace deckfetch::site
