#include "net/progress.h"

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(ProgressText, ShowsNameBytesTotalAndRate) {
  EXPECT_EQ("a.zip  512 B", progress_text("", "a.zip", 512, 0, 0));
  EXPECT_EQ("page 2/7 · template 4/20 · a.zip  1.0 KiB",
            progress_text("page 2/7 · template 4/20", "a.zip", 1024, 0, 0));
  EXPECT_EQ("a.zip  1.5 MiB / 3.0 MiB  768.0 KiB/s", progress_text("", "a.zip", 1572864, 3145728, 2));
  EXPECT_EQ("模板.zip  2.0 GiB  1.0 GiB/s", progress_text("", "模板.zip", 2147483648, -1, 2));
  // Past 4 GiB, where a 32-bit count would have wrapped.
  EXPECT_EQ("a.zip  4.5 GiB / 5.0 GiB  1.5 GiB/s", progress_text("", "a.zip", 4831838208, 5368709120, 3));
}

std::string repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

TEST(StartProgress, FitsTheNameIntoAnEightyColumnLine) {
  struct row {
    std::string where, name, expected;
  };
  const std::string where = "page 12/240 · template 4/20";  // 27 columns
  const row rows[] = {
      {"", "a.zip", "a.zip"},
      {"", repeat("模", 23) + ".zip", repeat("模", 23) + "…"},  // 47 columns for the name
      {"", repeat("m", 47), repeat("m", 47)},
      {"", repeat("m", 48), repeat("m", 46) + "…"},
      {where, repeat("模", 8) + ".zip", repeat("模", 8) + "…"},  // 17 columns
      {where, repeat("模", 6) + ".zip", repeat("模", 6) + ".zip"},
      {repeat("x", 70), repeat("模", 7), repeat("模", 5) + "…"},  // never under 12
      {"", "a\x1b]0;title\x07\x1b[2Jb\xc2\x9b.zip", "a\\x1b]0;title\\x07\\x1b[2Jb\\x9b.zip"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.expected, start_progress(r.name, r.where).name);
  }
}

TEST(StartProgress, ShowsNoControlOfWhereEither) {
  EXPECT_EQ("page \\x1b[1/1", start_progress("a", "page \x1b[1/1").where);
}

}  // namespace
}  // namespace deckfetch::net
