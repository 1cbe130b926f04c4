#include "store/platform_names.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "store/names.h"
#include "tests/folder-posix.h"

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

using FolderRefusesName = tests::Folder;

// A name longer than 255 bytes is one that ext4 and tmpfs refuse too.
TEST_F(FolderRefusesName, OnlyANameThatCannotBeMadeInAFolderThatIsThere) {
  write("taken.zip", "bytes");
  struct row {
    std::string folder, name;
    bool refused;
  };
  const row rows[] = {
      {folder_, "free.zip", false},
      {folder_, "taken.zip", false},
      {folder_, "a:b?c.zip", false},
      {folder_, std::string(256, 'x'), true},
      {folder_ + "absent/", std::string(256, 'x'), false},
      {folder_ + "absent/", "free.zip", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.folder + r.name);
    EXPECT_EQ(r.refused, folder_refuses_name(r.folder, r.name));
  }
  // Nothing is left of the names it made to tell, and the taken one stays.
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder_), {}));
  EXPECT_EQ("bytes", read("taken.zip"));
}

}  // namespace
}  // namespace deckfetch::store
