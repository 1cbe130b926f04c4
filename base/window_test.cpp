#include "base/window.h"

#include <gtest/gtest.h>

namespace base = deckfetch::base;

TEST(HoldsWindow, OnlyAConsoleOfTheProgramsOwn) {
  struct row {
    bool input_is_console;
    unsigned long attached_processes;
    bool held;
  };
  const row rows[] = {
      {true, 1, true},  // started from Explorer: the window is the program's
      {true, 2, false},  // from a console window or a script: cmd.exe shares it
      {true, 3, false},  {false, 1, false},  // input from a pipe or a file
      {false, 0, false},  // no console at all
      {true, 0, false},  // the count could not be read
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.input_is_console << " " << r.attached_processes);
    EXPECT_EQ(r.held, base::holds_window(r.input_is_console, r.attached_processes));
  }
}

TEST(WindowIsOwn, NeverOnPosix) { EXPECT_FALSE(base::window_is_own()); }
