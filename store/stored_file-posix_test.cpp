#include "store/stored_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/folder-posix.h"

namespace deckfetch::store {
namespace {

using StoredFile = tests::Folder;

// Only a regular file opens: a folder or a device could be read without end.
TEST_F(StoredFile, OnlyARegularFileOpensAndSyncs) {
  const std::string path = write("a.zip", "bytes");
  std::FILE* file = open_for_reading(path);
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  EXPECT_EQ(nullptr, open_for_reading(folder_));
  EXPECT_EQ(nullptr, open_for_reading("/dev/null"));
  EXPECT_EQ(nullptr, open_for_reading(folder_ + "absent.zip"));

  EXPECT_TRUE(sync_stored(path));
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  EXPECT_TRUE(sync_stored(path)) << "a read-only file is synced all the same";
  errno = 0;
  EXPECT_FALSE(sync_stored(folder_ + "absent.zip"));
  EXPECT_EQ(ENOENT, errno);
}

}  // namespace
}  // namespace deckfetch::store
