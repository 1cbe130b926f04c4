#include "app/menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/failure.h"

namespace deckfetch::app {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(MenuText, HasTwelveLinesOfFiveEntries) {
  std::istringstream menu(menu_text());
  std::vector<std::string> lines;
  for (std::string line; std::getline(menu, line);) lines.push_back(line);
  ASSERT_EQ(12u, lines.size());
  EXPECT_EQ("请您选择ppt种类：1.简洁模板 2.淡雅模板 3.商务模板 4.艺术设计 5.卡通动漫", lines[0]);
  EXPECT_EQ("6.浪漫爱情 7.建筑模板 8.古典模板 9.时尚模板 10.自然风景", lines[1]);
  EXPECT_EQ("41.公开课PPT 42.ppt动画 43.绘本故事 44.新年春节 45.劳动节", lines[8]);
  EXPECT_EQ("56.感恩节 57.妇女节 58.生日祝福 59.年会盛典 60.其他节日", lines[11]);
  EXPECT_EQ('\n', menu_text().back());
}

TEST(ChooseCategory, PicksTheEntryWithThatNumber) {
  struct row {
    const char* answer;
    int number;
    const char* slug;
  };
  const row rows[] = {
      {" 7 ", 7, "jianzhu"}, {"１７", 17, "canyin"}, {"007", 7, "jianzhu"},
      {"1_7", 17, "canyin"}, {"35", 35, "jianli"},   {"36", 36, "jianli"},
      {"43", 43, "huiben"},  {"60", 60, "huiben"},   {"1", 1, "jianjie"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.answer);
    const Category& c = choose_category(r.answer);
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.slug, c.slug);
  }
}

TEST(ChooseCategory, RefusesAnswersWithNoEntry) {
  for (const char* answer : {"0", "61", "-1", "-7", "3.0", "1__7", "", "18446744073709551623",
                             "1111111111111111111111111111111111111111"}) {
    SCOPED_TRACE(answer);
    EXPECT_THAT([&] { choose_category(answer); },
                ThrowsMessage<base::failure>(HasSubstr("answer \"" + std::string(answer) + "\"")));
  }
}

TEST(ReadAnswer, TakesOneLineAndFailsOnNoInput) {
  std::istringstream two("12\r\nmore\n"), last("9"), empty_line("\n"), none("");
  EXPECT_EQ("12\r", read_answer(two));
  EXPECT_EQ("9", read_answer(last));
  EXPECT_EQ("", read_answer(empty_line));
  EXPECT_THROW(read_answer(none), base::failure);
}

}  // namespace
}  // namespace deckfetch::app
