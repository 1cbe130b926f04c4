#include "base/console-win32.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace deckfetch::base {
namespace {

TEST(ShowsEscapeCodes, OnlyWhenTheConsoleTookThem) {
  struct row {
    bool mode_set;
    unsigned long mode;
    bool expected;
  };
  const row rows[] = {
      {true, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING, true},
      // Windows 7 and 8.1: SetConsoleMode fails, the mode stays as it was.
      {false, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT, false},
      // a console that answers yes and keeps its old mode
      {true, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT, false},
      {false, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode_set << " " << r.mode);
    EXPECT_EQ(r.expected, shows_escape_codes(r.mode_set, r.mode));
  }
}

}  // namespace
}  // namespace deckfetch::base
