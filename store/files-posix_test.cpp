#include "store/files.h"

#include <gtest/gtest.h>

#include "store/names.h"

namespace deckfetch::store {
namespace {

// Linux takes every name but "/" and NUL, so what Windows changes stays.
TEST(LinuxFileName, KeepsWhatOnlyWindowsRefuses) {
  struct row {
    const char* title;
    const char* extension;
    unsigned n;
    const char* expected;
  };
  const row rows[] = {
      {"t", "", 1, "t."},
      {"", "", 2, " (2)."},
      {"<b>粗</b> &amp;", "ppt", 1, "<b>粗<_b> &amp;.ppt"},
      {"a:b\"c|d?e*f", "zip", 1, "a:b\"c|d?e*f.zip"},
      {"CON", "zip", 1, "CON.zip"},
      {"tab\there", "zip", 1, "tab\there.zip"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
  }
}

}  // namespace
}  // namespace deckfetch::store
