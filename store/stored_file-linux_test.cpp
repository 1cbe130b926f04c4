/*
 * Tests the Linux stored_file functions in a temporary folder from tests::Folder.
 * open_for_reading() must accept only a regular file under its own name, and sync_stored() must
 * work on read-only files. has_other_names() must see hard links, and sync_folder() must report
 * failure in the caller's words.
 */
#include "store/stored_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/folder-posix.h"

namespace deckfetch::store {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

using StoredFile = tests::Folder;

// Only a regular file opens, under its own name: a folder or a device could
// be read without end, and a link could lead out of the folder.
TEST_F(StoredFile, OnlyARegularFileOpensAndSyncs) {
  const std::string path = write("a.zip", "bytes");
  // link.zip is a symbolic link to the real file; O_NOFOLLOW makes opening it fail.
  ASSERT_EQ(0, symlink(path.c_str(), (folder_ + "link.zip").c_str()));
  std::FILE* file = open_for_reading(path);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(nullptr, open_for_reading(folder_));
  // /dev/null opens but is a character device, so fstat() rejects it.
  EXPECT_EQ(nullptr, open_for_reading("/dev/null"));
  EXPECT_EQ(nullptr, open_for_reading(folder_ + "absent.zip"));
  EXPECT_EQ(nullptr, open_for_reading(folder_ + "link.zip"));

  EXPECT_TRUE(sync_stored(file));
  std::fclose(file);
  // The file is reopened after chmod(): fsync() works through a read-only descriptor.
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  file = open_for_reading(path);
  ASSERT_NE(nullptr, file);
  EXPECT_TRUE(sync_stored(file)) << "a read-only file is synced all the same";
  std::fclose(file);
}

TEST_F(StoredFile, AFileWithAHardLinkHasOtherNames) {
  const std::string path = write("a.zip", "bytes");
  std::FILE* file = open_for_reading(path);
  ASSERT_NE(nullptr, file);
  EXPECT_FALSE(has_other_names(file));
  ASSERT_EQ(0, link(path.c_str(), (folder_ + "elsewhere.zip").c_str()));
  // fstat() on the open file sees the link count rise to 2 at once.
  EXPECT_TRUE(has_other_names(file));
  std::fclose(file);
}

TEST_F(StoredFile, AFolderThatCannotBeSyncedIsAFailureInTheUsersWords) {
  // open() of the missing folder fails with ENOENT, and the message is prefixed with `doing`.
  EXPECT_THAT([&] { sync_folder(folder_ + "absent/", "storing b.zip in absent"); },
              ThrowsMessage<base::failure>(HasSubstr("storing b.zip in absent: No such file or directory")));
  EXPECT_NO_THROW(sync_folder(folder_, "storing"));
}

}  // namespace
}  // namespace deckfetch::store
