#include "store/names.h"

#include <string>

#include <gtest/gtest.h>

namespace deckfetch::store {
namespace {

// Linux takes every name but "/" and NUL, so what Windows changes stays;
// its limit counts bytes.
TEST(LinuxFileName, KeepsWhatOnlyWindowsRefuses) {
  struct row {
    std::string title, extension;
    unsigned n;
    std::string expected;
  };
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "模";
  const row rows[] = {
      {"t", "", 1, "t."},
      {"", "", 2, " (2)."},
      {"<b>粗</b> &amp;", "ppt", 1, "<b>粗<_b> &amp;.ppt"},
      {"a:b\"c|d?e*f", "zip", 1, "a:b\"c|d?e*f.zip"},
      {"CON", "zip", 1, "CON.zip"},
      {"tab\there", "zip", 1, "tab\there.zip"},
      // 255 bytes, not characters
      {hundred, "zip", 1, hundred.substr(0, 83 * 3) + ".zip"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
  }
}

}  // namespace
}  // namespace deckfetch::store
