/*
 * Tests fill_in through a two-value helper, and tests message() before any language is chosen,
 * when every text comes back in English.
 */
#include "base/messages.h"

#include <array>

#include <gtest/gtest.h>

namespace deckfetch::base {
namespace {

std::string filled(std::string_view text, std::string_view a = {}, std::string_view b = {}) {
  const std::array<std::string_view, 2> values{a, b};
  // The count follows which values are non-empty. An empty a gives 0 and an empty b gives 1, so
  // single-value rows pass "" for b.
  return fill_in(text, values.data(), a.empty() ? 0 : b.empty() ? 1 : 2);
}

TEST(FillIn, PutsEachValueInItsPlace) {
  struct row {
    const char* text;
    const char* a;
    const char* b;
    const char* expected;
  };
  const row rows[] = {
      {"answer \"%s\" is no category: choose 1 to %s", "99", "60", "answer \"99\" is no category: choose 1 to 60"},
      {"网页 %2$s 上的页数“%1$s”不是整数", "x", "http://h/a.html", "网页 http://h/a.html 上的页数“x”不是整数"},
      {"%1$s and %1$s", "a", "", "a and a"},
      {"100%% of %s", "it", "", "100% of it"},
      {"no values", "", "", "no values"},
      {"%s", "%s %2$s %%", "", "%s %2$s %%"},  // a value is never read as a format
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.expected, filled(r.text, r.a, r.b));
  }
}

TEST(FillIn, LeavesWhatIsNoDirectiveOrHasNoValueAsItStands) {
  for (const char* text : {"%d", "%", "a %", "%3$s", "%0$s", "%1$d", "%$s", "%99999999999999999999$s", "%s %s %s"}) {
    SCOPED_TRACE(text);
    // With the values "x" and "y", only the third "%s" lacks a value, so only that text changes.
    // Every other text comes back as it stands, including the over-long index.
    const std::string expected = text == std::string("%s %s %s") ? "x y %s" : text;
    EXPECT_EQ(expected, filled(text, "x", "y"));
  }
}

// This relies on start_messages not having run, so translation returns each English text itself
// and filling uses it.
TEST(Message, IsEnglishUntilTheLanguageIsChosen) {
  EXPECT_EQ("answer \"99\" is no category: choose 1 to 60",
            message("answer \"%s\" is no category: choose 1 to %s", "99", std::string("60")));
  EXPECT_FALSE(is_translated("error: %s"));
}

}  // namespace
}  // namespace deckfetch::base
