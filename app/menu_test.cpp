/*
 * Checks the exact menu text, which answers pick which entries, the exact failure messages for
 * refused answers, and how read_answer splits its input.
 */
#include "app/menu.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/console.h"
#include "base/failure.h"

namespace deckfetch::app {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(MenuText, IsTheHeadingAndTwelveLinesOfFiveEntries) {
  const std::string expected =
      "请您选择ppt种类：1.简洁模板 2.淡雅模板 3.商务模板 4.艺术设计 5.卡通动漫\n"
      "6.浪漫爱情 7.建筑模板 8.古典模板 9.时尚模板 10.自然风景\n"
      "11.人物模板 12.植物模板 13.微立体模板 14.中国风模板 15.科技模板\n"
      "16.教育培训 17.餐饮美食 18.金融理财 19.体育运动 20.党政模板\n"
      "21.军事模板 22.旅游旅行 23.医学医疗 24.汽车交通 25.工业模板\n"
      "26.机械模板 27.美容行业 28.房地产模板 29.工作总结 30.工作汇报\n"
      "31.工作计划 32.商业融资 33.毕业答辩 34.述职报告 35.个人简历\n"
      "36.个人简历 37.自我介绍 38.公司简介 39.培训ppt 40.分析报告\n"
      "41.公开课PPT 42.ppt动画 43.绘本故事 44.新年春节 45.劳动节\n"
      "46.清明节 47.建党节 48.端午节 49.母亲节 50.圣诞节\n"
      "51.情人节 52.国庆节 53.中秋节 54.儿童节 55.教师节\n"
      "56.感恩节 57.妇女节 58.生日祝福 59.年会盛典 60.其他节日\n";
  std::string with_line_ends;
  // The expected text is written with "\n" and turned into the platform's line end, so the test
  // holds on Windows as well.
  for (const char c : expected) with_line_ends += c == '\n' ? std::string(base::line_end) : std::string(1, c);
  EXPECT_EQ(with_line_ends, menu_text());
}

TEST(ChooseCategory, PicksTheEntryWithThatNumber) {
  struct row {
    const char* answer;
    int number;
    const char* slug;
  };
  // Spaces around the number, full-width digits, leading zeros and a single "_" between digits are
  // all accepted. 35 and 36, and 43 and 60, share one slug.
  const row rows[] = {
      {" 7 ", 7, "jianzhu"}, {"１７", 17, "canyin"}, {"007", 7, "jianzhu"}, {"1_7", 17, "canyin"}, {"35", 35, "jianli"},
      {"36", 36, "jianli"},  {"43", 43, "huiben"},   {"60", 60, "huiben"},  {"1", 1, "jianjie"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.answer);
    const Category& c = choose_category(r.answer);
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.slug, c.slug);
  }
}

TEST(ChooseCategory, RefusesAnswersWithNoEntry) {
  const std::string no_entry = "\" is not a category number: enter a number from 1 to 60";
  const std::string no_number = no_entry + " (in digits)";
  struct row {
    const char* answer;
    std::string message;
  };
  // Blank input, including the ideographic space, gets its own message. Numbers with no entry omit
  // "(in digits)", and only answers that are not whole numbers carry it. 18446744073709551623 is
  // 2^64 + 7.
  const row rows[] = {
      {"", "no category number entered: enter a number from 1 to 60"},
      {" \t\u3000", "no category number entered: enter a number from 1 to 60"},
      {"0", "input \"0" + no_entry},
      {"61", "input \"61" + no_entry},
      {"-1", "input \"-1" + no_entry},
      {"-7", "input \"-7" + no_entry},
      {"18446744073709551623", "input \"18446744073709551623" + no_entry},
      {"1111111111111111111111111111111111111111", "input \"1111111111111111111111111111111111111111" + no_entry},
      {"3.0", "input \"3.0" + no_number},
      {"1__7", "input \"1__7" + no_number},
      {"abc", "input \"abc" + no_number},
      {"一", "input \"一" + no_number},
      {"1.5", "input \"1.5" + no_number},
      {"\xff", "input \"\xff" + no_number},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.answer);
    EXPECT_THAT([&] { choose_category(r.answer); }, ThrowsMessage<base::failure>(StrEq(r.message)));
  }
}

TEST(ReadAnswer, TakesOneLineAndFailsOnNoInput) {
  // An istringstream keeps the "\r", so "12\r" comes back as is. Only the console input drops it.
  std::istringstream two("12\r\nmore\n"), last("9"), empty_line("\n"), none("");
  EXPECT_EQ("12\r", read_answer(two));
  EXPECT_EQ("9", read_answer(last));
  // An empty line returns "" rather than throwing. Only input that ends before any character
  // throws.
  EXPECT_EQ("", read_answer(empty_line));
  EXPECT_THAT([&] { read_answer(none); },
              ThrowsMessage<base::failure>(StrEq("no category number read (the input ended)")));
}

}  // namespace
}  // namespace deckfetch::app
