#include "store/origin.h"

#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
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
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  // Longer than any file system takes (E2BIG): the link already set goes too.
  mark_origin(file, path, "http://h/soft/a.zip", std::string(70000, 'r'));
  EXPECT_EQ("(none)", attribute("user.xdg.origin.url"));
  EXPECT_EQ("(none)", attribute("user.xdg.referrer.url"));
  mark_origin(file, path, "http://h/soft/a.zip", "http://h/ppt/a.html");
  EXPECT_EQ("http://h/soft/a.zip", attribute("user.xdg.origin.url"));
  EXPECT_EQ("http://h/ppt/a.html", attribute("user.xdg.referrer.url"));
  // A mark already there stays as it is.
  mark_origin(file, path, "http://elsewhere/b.zip", "http://elsewhere/");
  EXPECT_EQ("http://h/soft/a.zip", attribute("user.xdg.origin.url"));
  EXPECT_EQ("bytes", read("a.zip"));
  std::fclose(file);
}

// The name may lead elsewhere by the time the file is marked (a link put
// there by another program): the mark goes onto the file held open.
TEST_F(Files, TheMarkGoesOntoTheOpenFileWhereverItsNameLeads) {
  const std::string path = write("a.part", "ours");
  if (setxattr(path.c_str(), "user.probe", "x", 1, 0) != 0) GTEST_SKIP() << "no user attributes in /tmp here";
  removexattr(path.c_str(), "user.probe");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  const std::string outside = write("outside", "not ours");
  ASSERT_EQ(0, unlink(path.c_str()));
  ASSERT_EQ(0, symlink(outside.c_str(), path.c_str()));
  mark_origin(file, path, "http://h/soft/a.zip", "http://h/ppt/a.html");
  char value[256];
  const ssize_t n = fgetxattr(fileno(file), "user.xdg.origin.url", value, sizeof value);
  EXPECT_EQ("http://h/soft/a.zip", std::string(value, n < 0 ? 0 : static_cast<size_t>(n)));
  EXPECT_GT(0, getxattr(outside.c_str(), "user.xdg.origin.url", value, sizeof value));
  EXPECT_GT(0, getxattr(outside.c_str(), "user.xdg.referrer.url", value, sizeof value));
  std::fclose(file);
}

}  // namespace
}  // namespace deckfetch::store
