/*
 * Checks find_all against fixed cases and against the RE2-based oracle re2_find_all, which must
 * agree on every table row and random case. The tables cover the four site rules, carriage returns
 * and line feeds, and rules outside the notation. Random texts built from the rules' own pieces
 * are then matched by both matchers, against both the site rules and random rules. Two timing
 * tests check that long lines of unfinished openings cost time in proportion to their length.
 */
#include "site/rules.h"

#include <algorithm>
#include <chrono>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/re2_oracle.h"

namespace deckfetch::site {
namespace {

using captures = std::vector<std::string>;

using tests::re2_find_all;

TEST(FindAll, LastPageRule) {
  struct row {
    const char* text;
    captures expected;
  };
  // In row two the lazy run after "ppt_" stops at the first "_", so the capture keeps "b_23". In
  // row four the match starts at the line's first opening and runs through the earlier link.
  // "9xhtml" matches because the rule's "." before "html" is any character.
  const row rows[] = {
      {"<a href='ppt_jianjie_23.html'>末页</a>", {"23"}},
      {"<a href='ppt_a_b_23.html'>末页</a>", {"b_23"}},
      {"x\n<a href='ppt_j_5.html'>末页</a>\r\n<a href='ppt_j_3.html'>末页</a>\r\n", {"5", "3"}},
      {"<a href='ppt_j_2.html'>2</a> <a href='ppt_j_9.html'>末页</a>", {"2.html'>2</a> <a href='ppt_j_9"}},
      {"<a href='ppt_j_9.html'>末\n页</a>", {}},
      {"<a href='ppt_j_9xhtml'>末页</a>", {"9"}},  // "." of ".html" is any character
      {"<a href='ppt_j_9\rhtml'>末页</a>", {"9"}},
      {"<a href='ppt_j_\r9.html'>末页</a>", {"\r9"}},
      {"<A href='ppt_j_9.html'>末页</a>", {}},
      {"", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.expected, find_all(last_page_rule, r.text));
    // The oracle checks the table itself, so a wrong expectation fails here and not only against
    // find_all.
    EXPECT_EQ(r.expected, re2_find_all(last_page_rule, r.text));
  }
}

TEST(FindAll, HarvestRules) {
  struct row {
    std::string_view rule;
    const char* text;
    captures expected;
  };
  // The title rows settle lazy runs shortest first: two headings give two captures, and an empty
  // heading still gives one empty capture. A line feed inside the link text breaks the match.
  const row rows[] = {
      {detail_link_rule, "<h2><a href=\"/ppt/1.html\" target=\"_blank\">甲</a></h2>", {"/ppt/1.html"}},
      {detail_link_rule,
       "<h2><a href=\"a\" target=\"_blank\">1</a></h2><h2><a href=\"b\" target=\"_blank\">2</a></h2>",
       {"a", "b"}},
      {detail_link_rule,
       "<h2><a href=\"a\" target=\"_blank\">1</a></p> <h2><a href=\"b\" target=\"_blank\">2</a></h2>",
       {"a"}},
      {detail_link_rule, "<h2><a href=\"a\" title=\"t\" target=\"_blank\">1</a></h2>", {"a\" title=\"t"}},
      {detail_link_rule, "<h2><a href=\"a\" target=\"_blank\">1\n</a></h2>", {}},
      {download_link_rule,
       "<a href=\"http://d/soft/1.zip\" target=\"_blank\"> 第一PPT素材下载（网通电信双线） </a>",
       {"http://d/soft/1.zip"}},
      {download_link_rule,
       "<a href=\"x\" target=\"_blank\">other</a> <a href=\"http://d/soft/1.zip\" target=\"_blank\"> "
       "第一PPT素材下载（网通电信双线） </a>",
       {"x\" target=\"_blank\">other</a> <a href=\"http://d/soft/1.zip"}},
      {download_link_rule, "<a href=\"http://d/soft/1.zip\" target=\"_blank\">第一PPT素材下载（网通电信双线）</a>", {}},
      {title_rule, "<h1>一</h1><h1>二 &amp; <b>三</b></h1>", {"一", "二 &amp; <b>三</b>"}},
      {title_rule, "<h1></h1>", {""}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.expected, find_all(r.rule, r.text));
    EXPECT_EQ(r.expected, re2_find_all(r.rule, r.text));
  }
}

// In the last row the first "a" fails at its line feed, and the second "a", followed by two
// carriage returns, gives the one match.
TEST(FindAll, DotTakesACarriageReturnButNoLineFeed) {
  struct row {
    const char* rule;
    const char* text;
    captures expected;
  };
  // clang-format off
  const row rows[] = {
      {"a(.)b", "a\nb", {}},
      {"a(.)b", "a\rb", {"\r"}},
      {"a(.*?)b", "a\nb a\rb", {"\r"}},
      {"a(.*?)b", "ax\nxb", {}},
      {"(a)..b", "a\r\nb a\r\rb", {"a"}},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.expected, find_all(r.rule, r.text));
    EXPECT_EQ(r.expected, re2_find_all(r.rule, r.text));
  }
}

TEST(FindAll, RefusesRulesOutsideTheNotation) {
  // Each rule breaks one part of the notation: no capture, an unpaired or reversed bracket, two
  // captures, a "*" or "?" outside ".*?", or a line feed.
  for (const char* rule : {"a", "(a", "a)", ")a(", "(a)(b)", "a*b(c)", "(a?)", "(a.*)", "(a)\nb"}) {
    SCOPED_TRACE(rule);
    EXPECT_THROW(find_all(rule, "abc"), base::failure);
  }
}

// Random texts made of the rules' own pieces, so that openings, partial
// matches and completions meet in every order.
std::string random_text(std::mt19937& random, size_t pieces) {
  // clang-format off
  static const char* const parts[] = {
      "<a href='ppt_", "_", "23", ".html'>末页</a>", "html'>末页</a>", "'", "\"", "\n", "\r\n", "\r",
      "<h2><a href=\"", "\" target=\"_blank\">", "</a></h2>", "</a>", "<h1>", "</h1>", "x", "末", "页",
      "<a href=\"", "> 第一PPT素材下载（网通电信双线） </a>", "（", "a", "b", ".", "ab", "ba"};
  // clang-format on
  std::uniform_int_distribution<size_t> pick(0, std::size(parts) - 1);
  std::string text;
  for (size_t i = 0; i < pieces; ++i) text += parts[pick(random)];
  return text;
}

// A random rule of the notation that begins and ends with a character.
std::string random_rule(std::mt19937& random) {
  static const char* const items[] = {"a", "b", "末", ".", ".*?", "'", "x"};
  std::uniform_int_distribution<size_t> pick(0, std::size(items) - 1), length(0, 5);
  // Fixed characters at both ends keep every rule a literal at its start and end, while "末" inside
  // makes the matcher step over multi-byte characters.
  std::string rule = random() % 2 ? "a" : "末";
  const size_t before = length(random), inside = length(random), after = length(random);
  for (size_t i = 0; i < before; ++i) rule += items[pick(random)];
  rule += "(";
  for (size_t i = 0; i < inside; ++i) rule += items[pick(random)];
  rule += ")";
  for (size_t i = 0; i < after; ++i) rule += items[pick(random)];
  rule += random() % 2 ? "b" : "x";
  return rule;
}

TEST(FindAll, AgreesWithRe2OnTheFourRules) {
  // A fixed seed makes every run draw the same cases, so a failure repeats; ASSERT stops at the
  // first disagreement and prints the rule and the text.
  std::mt19937 random(20261216);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random_text(random, 1 + i % 60);
    for (std::string_view rule : {last_page_rule, detail_link_rule, download_link_rule, title_rule}) {
      ASSERT_EQ(re2_find_all(rule, text), find_all(rule, text)) << "rule " << rule << "\ntext " << text;
    }
  }
}

TEST(FindAll, AgreesWithRe2OnRandomRules) {
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const std::string rule = random_rule(random);
    for (int j = 0; j < 5; ++j) {
      const std::string text = random_text(random, 1 + (i + j) % 40);
      ASSERT_EQ(re2_find_all(rule, text), find_all(rule, text)) << "rule " << rule << "\ntext " << text;
    }
  }
}

// Short texts of single characters and line ends, so that a line feed or
// a carriage return often stands just where two pieces of a rule meet.
TEST(FindAll, AgreesWithRe2WhereLineEndsMeetTheRule) {
  static const char* const parts[] = {"a", "b", "x", "末", "'", "\n", "\r", "\r\n"};
  std::mt19937 random(1216);
  std::uniform_int_distribution<size_t> pick(0, std::size(parts) - 1), length(1, 24);
  for (int i = 0; i < 3000; ++i) {
    const std::string rule = random_rule(random);
    for (int j = 0; j < 5; ++j) {
      std::string text;
      for (size_t k = length(random); k > 0; --k) text += parts[pick(random)];
      ASSERT_EQ(re2_find_all(rule, text), find_all(rule, text)) << "rule " << rule << "\ntext " << text;
    }
  }
}

// The seconds find_all() takes on `text` with `rule`, the best of three.
double seconds_for(std::string_view rule, const std::string& text) {
  // Starting high, so the first timing always replaces it; the minimum of three runs drops runs
  // slowed by other load.
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto found = find_all(rule, text);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The hostile lines hold no complete match for either timed rule, so the result must be empty.
    EXPECT_TRUE(found.empty());
  }
  return best;
}

// A line full of openings that never complete: a matcher that starts over
// at each opening takes time by the square of the line.
std::string hostile_line(size_t bytes) {
  std::string line;
  while (line.size() < bytes) line += "<a href='ppt_x_1 <h2><a href=\"y\" target=\"_blank\">z ";
  return line;
}

TEST(FindAll, TakesTimeInProportionToTheLine) {
  const std::string small = hostile_line(64 << 10), large = hostile_line(1 << 20);
  for (std::string_view rule : {last_page_rule, detail_link_rule}) {
    SCOPED_TRACE(rule);
    // Small pages run often enough to be timed; the ratio is per byte.
    std::string smalls;
    // Sixteen 64 KiB lines come to about the size of the large line, and the line feeds keep each
    // one separate, so the comparison is between short lines and one long one.
    for (int i = 0; i < 16; ++i) smalls += small + "\n";
    const double per_byte_small = seconds_for(rule, smalls) / static_cast<double>(smalls.size());
    const double per_byte_large = seconds_for(rule, large) / static_cast<double>(large.size());
    // Linear gives about 1; square time gives 16. The room is for a loaded machine.
    EXPECT_LT(per_byte_large / per_byte_small, 4.0);
  }
}

TEST(FindAll, StaysLinearOnLongLinesOfOpenings) {
  std::string line;
  while (line.size() < 4 << 20) line += "<a href='ppt_x_1 <h2><a href=\"y\" target=\"_blank\">z ";
  for (std::string_view rule : {last_page_rule, detail_link_rule, download_link_rule, title_rule})
    EXPECT_TRUE(find_all(rule, line).empty());
  // The completion at the very end makes exactly one match, starting at the line's first opening,
  // so the search must carry that opening across four MiB.
  line += "_2.html'>末页</a>";
  EXPECT_EQ(1u, find_all(last_page_rule, line).size());
}

}  // namespace
}  // namespace deckfetch::site
