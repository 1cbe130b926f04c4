/*
 * Compares the generated width table with ICU's display_width over every code point, so any code
 * point whose width differs fails the test.
 */
#include "base/unicode_class.h"

#include <gtest/gtest.h>

#include "base/display_width_table.h"

namespace deckfetch::base {
namespace {

// The Windows build reads its widths from the table: it must be ICU's.
TEST(DisplayWidthTable, HoldsIcusWidthOfEveryCodePoint) {
  size_t run = 0;
  int differ = 0;
  // Stopping after ten differences keeps a stale table from flooding the log with up to a million
  // failures.
  for (char32_t c = 0; c <= 0x10FFFF && differ < 10; ++c) {
    while (run < std::size(display_width_runs) && display_width_runs[run].last < c) ++run;
    const bool inside = run < std::size(display_width_runs) && display_width_runs[run].first <= c;
    // A code point in no run has width 1, which the Windows lookup also assumes.
    const int from_table = inside ? display_width_runs[run].width : 1;
    if (from_table != display_width(c)) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << ": the table says " << from_table << ", ICU "
                    << display_width(c) << " (scripts/update-width-table rewrites the table)";
      ++differ;
    }
  }
}

}  // namespace
}  // namespace deckfetch::base
