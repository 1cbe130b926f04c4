#include "store/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"
#include "store/save.h"
#include "store/stored_file.h"
#include "tests/folder-posix.h"

namespace deckfetch::store {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

using Files = tests::Folder;

// same_bytes() on the file at `path` as the download's clash opens it.
bool same(temporary_file& t, const std::string& path) {
  std::FILE* other = open_for_reading(path);
  const bool same = other && same_bytes(t, other);
  if (other) std::fclose(other);
  return same;
}

TEST_F(Files, ATemporaryNameIsCreatedOnlyOnce) {
  temporary_file t = create_temporary(folder_ + ".deckfetch-7-0.part");
  ASSERT_NE(nullptr, t.file);
  errno = 0;
  temporary_file again = create_temporary(folder_ + ".deckfetch-7-0.part");
  EXPECT_EQ(nullptr, again.file);
  EXPECT_EQ(EEXIST, errno);
  discard_temporary(t);
  EXPECT_FALSE(exists(".deckfetch-7-0.part"));
  EXPECT_EQ(nullptr, t.file);
}

TEST_F(Files, AHeldTemporaryFileIsNotRemovedAndAnUnheldOneIs) {
  temporary_file held = create_temporary(folder_ + ".deckfetch-1-0.part");
  ASSERT_NE(nullptr, held.file);
  write(".deckfetch-1-1.part", "left by a killed run");
  remove_unless_held(folder_ + ".deckfetch-1-0.part");
  remove_unless_held(folder_ + ".deckfetch-1-1.part");
  EXPECT_TRUE(exists(".deckfetch-1-0.part"));
  EXPECT_FALSE(exists(".deckfetch-1-1.part"));
  discard_temporary(held);
  EXPECT_FALSE(exists(".deckfetch-1-0.part"));
}

TEST_F(Files, ASweepLeavesWhatIsNoPlainFile) {
  write("target", "kept");
  ASSERT_EQ(0, symlink((folder_ + "target").c_str(), (folder_ + ".deckfetch-2-0.part").c_str()));
  ASSERT_EQ(0, mkdir((folder_ + ".deckfetch-2-1.part").c_str(), 0700));
  remove_unless_held(folder_ + ".deckfetch-2-0.part");
  remove_unless_held(folder_ + ".deckfetch-2-1.part");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ + ".deckfetch-2-0.part"));
  EXPECT_TRUE(exists(".deckfetch-2-1.part"));
  EXPECT_EQ("kept", read("target"));
}

TEST_F(Files, PlacingNeverReplacesAndTakesAFreeName) {
  write("a.zip", "other bytes");
  temporary_file t = create_temporary(folder_ + ".deckfetch-3-0.part");
  ASSERT_NE(nullptr, t.file);
  std::fputs("new bytes", t.file);
  ASSERT_TRUE(sync_temporary(t));
  EXPECT_EQ(placement::taken, place_temporary(t, folder_ + "a.zip", "storing a.zip"));
  EXPECT_EQ("other bytes", read("a.zip"));
  EXPECT_EQ("new bytes", read(".deckfetch-3-0.part"));
  // Still held while it waits for a name.
  remove_unless_held(folder_ + ".deckfetch-3-0.part");
  EXPECT_TRUE(exists(".deckfetch-3-0.part"));
  EXPECT_EQ(placement::placed, place_temporary(t, folder_ + "a (2).zip", "storing a (2).zip"));
  EXPECT_EQ(nullptr, t.file);
  EXPECT_EQ("new bytes", read("a (2).zip"));
  EXPECT_FALSE(exists(".deckfetch-3-0.part"));
  discard_temporary(t);  // nothing left to do
  EXPECT_EQ("new bytes", read("a (2).zip"));
}

// A share that keeps locks per handle (SMB without POSIX extensions)
// refuses a second open of the file this run holds locked; a name that
// leads back to the file itself holds its bytes by definition.
TEST_F(Files, TheComparisonReadsTheHeldFileAndNeverTakesItForAnother) {
  temporary_file t = create_temporary(folder_ + ".deckfetch-5-0.part");
  ASSERT_NE(nullptr, t.file);
  std::fputs("downloaded", t.file);
  ASSERT_TRUE(sync_temporary(t));
  write("same.zip", "downloaded");
  write("other.zip", "different!");
  write("short.zip", "download");
  ASSERT_EQ(0, symlink(".deckfetch-5-0.part", (folder_ + "link.zip").c_str()));
  ASSERT_EQ(0, link(t.path.c_str(), (folder_ + "hard.zip").c_str()));
  // A second open of the temporary name now finds other bytes, or none.
  const std::string moved = folder_ + "moved-away";
  ASSERT_EQ(0, rename(t.path.c_str(), moved.c_str()));
  write(".deckfetch-5-0.part", "different!");
  EXPECT_TRUE(same(t, folder_ + "same.zip"));
  EXPECT_TRUE(same(t, folder_ + "same.zip")) << "read from the start again";
  EXPECT_FALSE(same(t, folder_ + "other.zip"));
  EXPECT_FALSE(same(t, folder_ + "short.zip"));
  EXPECT_FALSE(same(t, folder_ + "absent.zip"));
  EXPECT_FALSE(same(t, folder_ + "hard.zip")) << "the held file itself";
  ASSERT_EQ(0, rename(moved.c_str(), t.path.c_str()));
  EXPECT_FALSE(same(t, folder_ + "link.zip")) << "a link, to the held file here";
  EXPECT_EQ(".deckfetch-5-0.part", std::filesystem::read_symlink(folder_ + "link.zip").string());
  discard_temporary(t);
}

// Where the folder takes no locks, create_temporary() goes on without one:
// a hard link to the file is still the file itself.
TEST_F(Files, AnUnlockedTemporaryFileIsNeverTheSameBytesAsItself) {
  const std::string path = folder_ + ".deckfetch-6-0.part";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_LE(0, fd);
  temporary_file t{fdopen(fd, "w+b"), path};
  ASSERT_NE(nullptr, t.file);
  std::fputs("downloaded", t.file);
  ASSERT_TRUE(sync_temporary(t));
  ASSERT_FALSE(held_by_a_run(t.file));
  ASSERT_EQ(0, link(path.c_str(), (folder_ + "hard.zip").c_str()));
  write("same.zip", "downloaded");
  EXPECT_FALSE(same(t, folder_ + "hard.zip"));
  EXPECT_TRUE(same(t, folder_ + "same.zip"));
  discard_temporary(t);
}

// Another program of the user's puts a file or a link under the temporary
// name while the download runs: neither gets a name, nor is removed.
TEST_F(Files, ATemporaryNameThatNoLongerLeadsToTheFileIsNeverPlaced) {
  const std::string outside = write("outside", "not ours");
  const struct {
    const char* what;
    bool link;
  } cases[] = {{"another file", false}, {"a symbolic link", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temporary_file t = create_temporary(folder_ + ".deckfetch-10-0.part");
    ASSERT_NE(nullptr, t.file);
    std::fputs("downloaded", t.file);
    ASSERT_TRUE(sync_temporary(t));
    const std::string swapped = folder_ + "swapped";
    if (c.link)
      ASSERT_EQ(0, symlink(outside.c_str(), swapped.c_str()));
    else
      write("swapped", "16 other bytes!!");
    ASSERT_EQ(0, rename(swapped.c_str(), t.path.c_str()));
    std::string error = "(placed)";
    try {
      place_temporary(t, folder_ + "a.zip", "storing a.zip in x");
    } catch (const base::failure& e) {
      error = e.what();
    }
    EXPECT_EQ("storing a.zip in x: the unfinished file was replaced by another program", error);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_ + "a.zip")));
    discard_temporary(t);
    EXPECT_EQ(c.link, std::filesystem::is_symlink(folder_ + ".deckfetch-10-0.part"));
    EXPECT_EQ(c.link ? "not ours" : "16 other bytes!!", read(".deckfetch-10-0.part"));
    EXPECT_EQ("not ours", read("outside"));
    std::filesystem::remove(folder_ + ".deckfetch-10-0.part");
  }
}

// Two runs download the same bytes; a name of the one leads to the other's
// unfinished file, which that run is about to name elsewhere.
TEST_F(Files, AnotherRunsUnfinishedFileIsNeverTheSameBytes) {
  temporary_file other_run = create_temporary(folder_ + ".deckfetch-8-0.part");
  temporary_file t = create_temporary(folder_ + ".deckfetch-9-0.part");
  ASSERT_NE(nullptr, other_run.file);
  ASSERT_NE(nullptr, t.file);
  for (temporary_file* f : {&other_run, &t}) {
    std::fputs("downloaded", f->file);
    ASSERT_TRUE(sync_temporary(*f));
  }
  ASSERT_EQ(0, symlink(".deckfetch-8-0.part", (folder_ + "link.zip").c_str()));
  ASSERT_EQ(0, link(other_run.path.c_str(), (folder_ + "hard.zip").c_str()));
  EXPECT_FALSE(same(t, folder_ + "link.zip"));
  EXPECT_FALSE(same(t, folder_ + "hard.zip"));
  // Named and let go of, the other run's file is a stored one like any.
  ASSERT_EQ(placement::placed, place_temporary(other_run, folder_ + "named.zip", "storing named.zip"));
  EXPECT_TRUE(same(t, folder_ + "named.zip"));
  EXPECT_TRUE(same(t, folder_ + "hard.zip"));
  discard_temporary(t);
}

TEST_F(Files, TroubleOtherThanATakenNameIsAFailureInTheUsersWords) {
  temporary_file t = create_temporary(folder_ + ".deckfetch-4-0.part");
  ASSERT_NE(nullptr, t.file);
  EXPECT_THAT([&] { place_temporary(t, folder_ + "no/such/folder/a.zip", "storing a.zip in x"); },
              ThrowsMessage<base::failure>(HasSubstr("storing a.zip in x: No such file or directory")));
  // Too long for the folder is no refusal: the portable form is as long.
  EXPECT_THAT([&] { place_temporary(t, folder_ + std::string(256, 'x'), "storing x in x"); },
              ThrowsMessage<base::failure>(HasSubstr("storing x in x: File name too long")));
  discard_temporary(t);
}

}  // namespace
}  // namespace deckfetch::store
