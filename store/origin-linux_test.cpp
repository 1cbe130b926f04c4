#include "store/origin.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/folder-posix.h"

namespace deckfetch::store {
namespace {

using Files = tests::Folder;

TEST_F(Files, AMarkThatCannotBeSetLeavesTheFileUnmarkedWhole) {
  const std::string path = write("a.zip", "bytes");
  if (setxattr(path.c_str(), "user.probe", "x", 1, 0) != 0) GTEST_SKIP() << "no user attributes in /tmp here";
  removexattr(path.c_str(), "user.probe");
  const auto attribute = [&](const char* name) {
    char value[256];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(n));
  };
  // Longer than any file system takes (E2BIG): the link already set goes too.
  mark_origin(path, "http://h/soft/a.zip", std::string(70000, 'r'));
  EXPECT_EQ("(none)", attribute("user.xdg.origin.url"));
  EXPECT_EQ("(none)", attribute("user.xdg.referrer.url"));
  mark_origin(path, "http://h/soft/a.zip", "http://h/ppt/a.html");
  EXPECT_EQ("http://h/soft/a.zip", attribute("user.xdg.origin.url"));
  EXPECT_EQ("http://h/ppt/a.html", attribute("user.xdg.referrer.url"));
  // A mark already there stays as it is.
  mark_origin(path, "http://elsewhere/b.zip", "http://elsewhere/");
  EXPECT_EQ("http://h/soft/a.zip", attribute("user.xdg.origin.url"));
  EXPECT_EQ("bytes", read("a.zip"));
}

}  // namespace
}  // namespace deckfetch::store
