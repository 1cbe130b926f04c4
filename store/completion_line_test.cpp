/*
 * Checks completion_line on fixed rows: several links, escaped quotes and backslashes, control
 * bytes written as \xNN, and an empty list.
 */
#include "store/completion_line.h"

#include <gtest/gtest.h>

namespace deckfetch::store {
namespace {

TEST(CompletionLine, ListsAllLinksThenTheTitle) {
  struct row {
    std::vector<std::string> links;
    const char* title;
    const char* expected;
  };
  // In the fifth row the two-byte UTF-8 control U+0085 is written as \x85, while é and 末 stay as
  // they are.
  const row rows[] = {
      {{"http://h/soft/1.zip"}, "标题", "['http://h/soft/1.zip'] <标题>下载完毕"},
      {{"L1", "L2"}, "T/\\", "['L1', 'L2'] <T/\\>下载完毕"},
      {{"a'b", "c\\d"}, "", "['a\\'b', 'c\\\\d'] <>下载完毕"},
      {{"a\tb\x7f", "c\r"}, "t", "['a\\x09b\\x7f', 'c\\x0d'] <t>下载完毕"},
      {{"a\xc2\x85z", "é末"}, "t", "['a\\x85z', 'é末'] <t>下载完毕"},
      {{}, "t", "[] <t>下载完毕"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expected);
    EXPECT_EQ(r.expected, completion_line(r.links, r.title));
  }
}

}  // namespace
}  // namespace deckfetch::store
