/*
 * Tests the progress line's text, its column counts, and its redraw and erase strings, all without
 * a terminal. The progress_text cases pin each field and the order in which fields drop as columns
 * shrink. The start_progress case shows that controls in the name and the where-text are escaped.
 * The size_text cases pin the unit steps.
 */
#include "net/progress.h"

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(ProgressText, ShowsNameBytesTotalRateAndTimeLeft) {
  // With a total of 0 there is no percentage, total or time left, and with 0 seconds there is no
  // rate, so only the name and the bytes remain.
  EXPECT_EQ("a.zip  512 B", progress_text("", "a.zip", 512, 0, 0, 80));
  EXPECT_EQ("page 2/7 · template 4/20 · a.zip  1.0 KiB",
            progress_text("page 2/7 · template 4/20", "a.zip", 1024, 0, 0, 80));
  // 1572864 B is half of 3145728 B. Over 2 seconds that is 768.0 KiB/s, and the 1572864 B still to
  // come take 2 more seconds.
  EXPECT_EQ("a.zip  50%  1.5 MiB / 3.0 MiB  768.0 KiB/s  0:02 left",
            progress_text("", "a.zip", 1572864, 3145728, 2, 80));
  // A negative total counts as unknown, just like 0.
  EXPECT_EQ("模板.zip  2.0 GiB  1.0 GiB/s", progress_text("", "模板.zip", 2147483648, -1, 2, 80));
  // Past 4 GiB, where a 32-bit count would have wrapped.
  EXPECT_EQ("a.zip  90%  4.5 GiB / 5.0 GiB  1.5 GiB/s  0:00 left",
            progress_text("", "a.zip", 4831838208, 5368709120, 3, 80));
  // 10240 B in 1 second leaves 1013760 B, which is 99 seconds, shown as 1:39.
  EXPECT_EQ("a.zip  1%  10.0 KiB / 1000.0 KiB  10.0 KiB/s  1:39 left",
            progress_text("", "a.zip", 10240, 1024000, 1, 80));
  // The percentage rounds down to 0. The 1022976 B left at 1024 B/s take 999 seconds, shown as
  // 16:39.
  EXPECT_EQ("a.zip  0%  1.0 KiB / 1000.0 KiB  1.0 KiB/s  16:39 left", progress_text("", "a.zip", 1024, 1024000, 1, 80));
  EXPECT_EQ("a.zip  0%  100.0 KiB / 100.0 MiB  100.0 KiB/s  17:03 left",
            progress_text("", "a.zip", 102400, 104857600, 1, 80));
  EXPECT_EQ("a.zip  0%  1.0 KiB / 1.0 GiB  1.0 KiB/s",
            progress_text("", "a.zip", 1024, 1073741824, 1, 80));  // 291 hours
  // With every byte in, the time left is empty while the rate still shows.
  EXPECT_EQ("a.zip  100%  1.0 KiB / 1.0 KiB  1.0 KiB/s", progress_text("", "a.zip", 1024, 1024, 1, 80));
}

// n copies of text; a count of 0 or less gives empty text.
std::string repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// 47 characters, 94 columns, and its file name.
const std::string title =
    "二零二四年度中国风水墨山水商务工作总结汇报暨新年计划展望动态模板适用于企业年终总结大会演讲精品";
// The where-texts take 26 and 24 columns. At 80 columns those two extra columns cost the name one
// wide character.
const std::string zh_where = "第 1/3 页 · 第 1/2 个模板", en_where = "page 1/3 · template 1/2";

TEST(ProgressText, FitsTheTerminalCuttingTheNameFirst) {
  struct row {
    int columns;
    std::string where, name;
    std::int64_t bytes, total;
    double seconds;
    std::string expected;
  };
  const std::string name = title + ".zip";
  // The first layout that leaves the name 12 columns is chosen. At 80 columns the rate is gone, at
  // 60 the where-text, at 40 the time left, and at 20 the bytes. With a total of 0 the bytes stay
  // in every layout, since they are then the only figure. With 0 seconds there is no rate or time
  // left, and the one-column m's are cut to 31 plus the two-column ellipsis. At 4 columns "100%"
  // does not fit in 3, so the line is empty.
  const row rows[] = {
      {80, zh_where, name, 800000, 40000000, 0.88,
       "第 1/3 页 · 第 1/2 个模板 · 二零二四年…  2%  781.2 KiB / 38.1 MiB  0:43 left"},
      {60, zh_where, name, 800000, 40000000, 0.88, "二零二四年度中国风水…  2%  781.2 KiB / 38.1 MiB  0:43 left"},
      {40, zh_where, name, 800000, 40000000, 0.88, "二零二四年…  2%  781.2 KiB / 38.1 MiB"},
      {20, zh_where, name, 800000, 40000000, 0.88, "二零二四年度…  2%"},
      {80, en_where, name, 800000, 40000000, 0.88,
       "page 1/3 · template 1/2 · 二零二四年度…  2%  781.2 KiB / 38.1 MiB  0:43 left"},
      {60, en_where, name, 800000, 40000000, 0.88, "二零二四年度中国风水…  2%  781.2 KiB / 38.1 MiB  0:43 left"},
      {40, en_where, name, 800000, 40000000, 0.88, "二零二四年…  2%  781.2 KiB / 38.1 MiB"},
      {20, en_where, name, 800000, 40000000, 0.88, "二零二四年度…  2%"},
      {80, zh_where, name, 800000, 0, 0.88,
       "第 1/3 页 · 第 1/2 个模板 · 二零二四年度中国风水墨…  781.2 KiB  887.8 KiB/s"},
      {60, zh_where, name, 800000, 0, 0.88, "第 1/3 页 · 第 1/2 个模板 · 二零二四年度中国…  781.2 KiB"},
      {40, zh_where, name, 800000, 0, 0.88, "二零二四年度中国风水墨山水…  781.2 KiB"},
      {20, zh_where, name, 800000, 0, 0.88, "二零二…  781.2 KiB"},
      {80, en_where, "a.zip", 800000, 40000000, 0.88,
       "page 1/3 · template 1/2 · a.zip  2%  781.2 KiB / 38.1 MiB  0:43 left"},
      {40, en_where, "a.zip", 800000, 40000000, 0.88, "a.zip  2%  781.2 KiB / 38.1 MiB"},
      {20, en_where, "a.zip", 800000, 40000000, 0.88, "a.zip  2%"},
      {60, en_where, repeat("m", 40) + ".zip", 800000, 40000000, 0,
       "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm…  2%  781.2 KiB / 38.1 MiB"},
      {10, "", name, 800000, 40000000, 0.88, "二…  2%"},
      {3, "", name, 800000, 40000000, 0.88, "2%"},
      {5, "", name, 40000000, 40000000, 0.88, "100%"},
      {4, "", name, 40000000, 40000000, 0.88, ""},  // never "100" for 100%
      {1, "", name, 800000, 40000000, 0.88, ""},
  };
  for (const row& r : rows) {
    const std::string line = progress_text(r.where, r.name, r.bytes, r.total, r.seconds, r.columns);
    SCOPED_TRACE(testing::Message() << r.columns << " columns: " << line);
    // The bound is columns minus one, taken as 0 for the one-column row.
    EXPECT_LE(display_columns(line), static_cast<size_t>(std::max(r.columns - 1, 0)));
    EXPECT_EQ(r.expected, line);
  }
}

TEST(DisplayColumns, CountsWhatATerminalShows) {
  struct row {
    std::string text;
    size_t expected;
  };
  // Each stray byte counts as a two-column U+FFFD. So "a\xffz" is 1+2+1, and every byte of the cut
  // sequence and of the surrogate adds 2.
  const row rows[] = {
      {"", 0},
      {"a.zip", 5},
      {title, 94},
      {"第 1/3 页 · 第 1/2 个模板", 26},
      {"…", 2},  // wide on a Chinese console
      {"e\xcc\x81", 1},  // e and a combining acute
      {"\xef\xbc\xa1\xef\xbd\xb1", 3},  // a full-width A, a half-width katakana
      {"\xf0\x9f\x98\x80", 2},  // an emoji beyond the first plane
      {"a\xffz", 4},  // a byte that is no UTF-8, shown as U+FFFD, ambiguous
      {"\xe6\xa8", 4},  // a sequence cut short: two bytes of their own
      {"\xed\xa0\x80", 6},  // a surrogate
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.expected, display_columns(r.text));
  }
}

TEST(RedrawText, ErasesWhatWasDrawnWithOrWithoutEscapeCodes) {
  EXPECT_EQ("\ra.zip  1.0 KiB\033[K", redraw_text("a.zip  1.0 KiB", 30, true));
  EXPECT_EQ("\r\033[K", erase_text(30, true));
  // A console without escape codes: blanks over the rest of the old line.
  EXPECT_EQ("\r模板.zip  1.0 KiB" + std::string(13, ' '), redraw_text("模板.zip  1.0 KiB", 30, false));
  // The line takes 17 columns, so 30 drawn columns needed 13 blanks, while 16 or 0 need none.
  EXPECT_EQ("\r模板.zip  1.0 KiB", redraw_text("模板.zip  1.0 KiB", 16, false));
  EXPECT_EQ("\r模板.zip  1.0 KiB", redraw_text("模板.zip  1.0 KiB", 0, false));
  EXPECT_EQ("\r" + std::string(30, ' ') + "\r", erase_text(30, false));
  // Even a line of no columns is erased with its two carriage returns.
  EXPECT_EQ("\r\r", erase_text(0, false));
}

TEST(StartProgress, ShowsNoControlOfTheNameOrWhere) {
  // A C1 control written in two UTF-8 bytes shows as a single \x9b, its code point.
  const progress p = start_progress("a\x1b]0;title\x07\x1b[2Jb\xc2\x9b.zip", "page \x1b[1/1");
  EXPECT_EQ("a\\x1b]0;title\\x07\\x1b[2Jb\\x9b.zip", p.name);
  EXPECT_EQ("page \\x1b[1/1", p.where);
}

// Whole bytes print with no decimal. 39951155 divided by 1024 twice is about 38.1, so it shows as
// 38.1 MiB.
TEST(SizeText, UsesBinaryUnits) {
  EXPECT_EQ("0 B", size_text(0));
  EXPECT_EQ("1023 B", size_text(1023));
  EXPECT_EQ("1.0 KiB", size_text(1024));
  EXPECT_EQ("38.1 MiB", size_text(39951155));
  EXPECT_EQ("5.0 GiB", size_text(5.0 * (1 << 30)));
}

}  // namespace
}  // namespace deckfetch::net
