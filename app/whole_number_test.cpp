/*
 * Checks read_whole_number against a table of accepted texts with their expected sign and digits,
 * and a list of texts it must refuse. It also checks saturated_value at and past the largest
 * 64-bit value.
 */
#include "app/whole_number.h"

#include <gtest/gtest.h>

namespace deckfetch::app {
namespace {

TEST(ReadWholeNumber, AcceptsTheUsualFormsOfANumber) {
  struct row {
    const char* text;
    bool negative;
    const char* digits;
  };
  // The expected digits are ASCII without leading zeros, whatever script the input's digits are
  // in.
  const row rows[] = {
      {"7", false, "7"},
      {" \t7\r ", false, "7"},
      {"\u30007\u3000", false, "7"},  // ideographic space
      {"\u00a07\u2003", false, "7"},  // no-break space, em space
      {"１７", false, "17"},  // full-width digits
      {"١٧", false, "17"},  // Arabic-Indic digits
      {"007", false, "7"},
      {"1_7", false, "17"},
      {"1_0_0", false, "100"},
      {"+7", false, "7"},
      {"-2", true, "2"},
      {"-0", false, "0"},
      {"000", false, "0"},
      {"123456789012345678901234567890", false, "123456789012345678901234567890"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto n = read_whole_number(r.text);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(r.negative, n->negative);
    EXPECT_EQ(r.digits, n->digits);
  }
}

TEST(ReadWholeNumber, RefusesAllElse) {
  // A space after the sign is not trimmed ("- 1"), commas are no separators, "½" and "²" are not
  // decimal digits, and "\xff" and "\xe4\xb8" are invalid UTF-8.
  for (const char* text : {"",    " ",   "+",     "-",    "abc",   "3.0",  "1__7",     "_17", "17_", "+_1", "- 1",
                           "+-1", "1 2", "1,000", "0x10", "7\x01", "\xff", "\xe4\xb8", "½",   "²",   "一"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_whole_number(text).has_value());
  }
}

TEST(SaturatedValue, StopsAtTheLargestValue) {
  EXPECT_EQ(0u, saturated_value({false, "0"}));
  EXPECT_EQ(18446744073709551615u, saturated_value({false, "18446744073709551615"}));
  // One past the largest value, and forty nines below, both saturate to it.
  EXPECT_EQ(18446744073709551615u, saturated_value({false, "18446744073709551616"}));
  EXPECT_EQ(18446744073709551615u, saturated_value({false, std::string(40, '9')}));
}

}  // namespace
}  // namespace deckfetch::app
