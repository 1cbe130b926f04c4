#include "site/gbk.h"

#include <string>

#include <gtest/gtest.h>

#include "site/gbk_sample_test.h"

namespace deckfetch::site {
namespace {

// The system's code page 936 against the text ICU makes of the same bytes.
TEST(DecodeGbkWithWindows, AgreesWithIcuOnTheSample) {
  for (size_t i = 0; i < std::size(gbk_sample); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gbk_sample[i].text, decode_gbk(gbk_sample[i].bytes));
  }
}

// Whole pages, with and without bad bytes among the good ones, decode as
// their parts do. A line feed is no trail byte, so no row runs into the next.
TEST(DecodeGbkWithWindows, AgreesWithIcuOnWholePages) {
  const std::string_view bad = "\xef\xbf\xbd";
  std::string all_bytes, all_text, good_bytes, good_text;
  for (const gbk_sample_row& row : gbk_sample) {
    all_bytes.append(row.bytes).append("\n");
    all_text.append(row.text).append("\n");
    if (row.text.find(bad) != std::string_view::npos) continue;
    good_bytes.append(row.bytes).append("\n");
    good_text.append(row.text).append("\n");
  }
  ASSERT_LT(good_bytes.size(), all_bytes.size());
  EXPECT_EQ(good_text, decode_gbk(good_bytes));
  EXPECT_EQ(all_text, decode_gbk(all_bytes));
}

}  // namespace
}  // namespace deckfetch::site
