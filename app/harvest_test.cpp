/*
 * Checks that detail addresses are plain string joins and that untitled_name cuts the path and the
 * last extension.
 */
#include "app/harvest.h"

#include <gtest/gtest.h>

namespace deckfetch::app {
namespace {

TEST(DetailAddress, JoinsWithoutResolving) {
  EXPECT_EQ("http://h/ppt/1.html", detail_address("http://h", "ppt/1.html"));
  // No resolving is done: a leading slash doubles, and an absolute link is appended to the site
  // address.
  EXPECT_EQ("http://h//ppt/1.html", detail_address("http://h", "/ppt/1.html"));
  EXPECT_EQ("http://h/http://x/1.html", detail_address("http://h", "http://x/1.html"));
}

TEST(UntitledName, IsTheLastSegmentWithoutItsExtension) {
  struct row {
    const char* reference;
    const char* expected;
  };
  const row rows[] = {
      {"/ppt/123.html", "123"}, {"ppt/a.b.html", "a.b"},    {"123", "123"},
      {"/ppt/", "untitled"},    {"/ppt/.html", "untitled"}, {"", "untitled"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.reference);
    EXPECT_EQ(r.expected, untitled_name(r.reference));
  }
}

}  // namespace
}  // namespace deckfetch::app
