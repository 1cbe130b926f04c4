#include "store/files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "store/names.h"

namespace deckfetch::store {
namespace {

struct name_row {
  const char* title;
  const char* extension;
  unsigned n;
  const char* expected;
};

// What Windows refuses in a name, the devices, trailing dots and blanks;
// and names that only look like those, which stay.
const name_row windows_rows[] = {
    {"a<b>c:d\"e|f?g*h", "zip", 1, "a_b_c_d_e_f_g_h.zip"},
    {"tab\there\x1b", "zip", 1, "tab_here_.zip"},
    {"t", "", 1, "t_"},
    {"t ", "", 1, "t__"},
    {"", "", 2, " (2)_"},
    {"尾巴. ", "zip", 1, "尾巴. .zip"},
    {"CON", "zip", 1, "_CON.zip"},
    {"con", "tar", 1, "_con.tar"},
    {"Aux ", "zip", 1, "_Aux .zip"},
    {"NUL", "zip", 1, "_NUL.zip"},
    {"prn", "zip", 1, "_prn.zip"},
    {"COM1", "zip", 1, "_COM1.zip"},
    {"lpt9", "zip", 1, "_lpt9.zip"},
    {"CONIN$", "zip", 1, "_CONIN$.zip"},
    {"CONOUT$", "zip", 1, "_CONOUT$.zip"},
    {"CON", "zip", 2, "CON (2).zip"},
    {"CONSOLE", "zip", 1, "CONSOLE.zip"},
    {"COM10", "zip", 1, "COM10.zip"},
    {"COM", "zip", 1, "COM.zip"},
    {"xNUL", "zip", 1, "xNUL.zip"},
    {"普通模板", "zip", 1, "普通模板.zip"},
};

TEST(WindowsFileName, ChangesWhatWindowsRefusesOrDrops) {
  for (const name_row& r : windows_rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
  }
}

// A folder of the test's own under the temporary folder, removed after it.
class WindowsFiles : public testing::Test {
 protected:
  void SetUp() override {
    const auto test = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = std::filesystem::temp_directory_path() / ("deckfetch-" + std::to_string(process_id()) + "-" + test);
    std::filesystem::remove_all(root_);
    ASSERT_TRUE(std::filesystem::create_directories(root_));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root() const { return root_.u8string(); }

 private:
  std::filesystem::path root_;
};

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(native_path(path), std::ios::binary);
  return static_cast<bool>(file << bytes);
}

// A temporary file at `path` that holds `bytes`, synced and still held.
temporary_file held_temporary(const std::string& path, const std::string& bytes) {
  temporary_file t = create_temporary(path);
  if (t.file) {
    std::fwrite(bytes.data(), 1, bytes.size(), t.file);
    sync_temporary(t);
  }
  return t;
}

// The bytes of the file at `path`, or "(none)" when it cannot be opened.
std::string read_file(const std::string& path) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(open_for_reading(path), &std::fclose);
  if (!file) return "(none)";
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, n);
  return bytes;
}

TEST_F(WindowsFiles, EveryNameLandsAsItStands) {
  std::set<std::string> expected, found;
  for (const name_row& r : windows_rows) {
    const std::string name = file_name(r.title, r.extension, r.n);
    EXPECT_TRUE(write_file(root() + "/" + name, name)) << name;
    expected.insert(name);
  }
  for (const auto& entry : std::filesystem::directory_iterator(root()))
    found.insert(entry.path().filename().u8string());
  EXPECT_EQ(expected, found);
  for (const std::string& name : expected) EXPECT_EQ(name, read_file(root() + "/" + name));
}

// Past MAX_PATH (260 characters) the Win32 calls take a path only in its
// long form, and a download folder deep enough holds such paths.
TEST_F(WindowsFiles, PathsPastMaxPathWork) {
  const std::string folder = root() + "/" + std::string(150, 'd');
  ASSERT_TRUE(std::filesystem::create_directory(native_path(folder)));
  const std::string temp = folder + "/" + temporary_name(process_id(), 0);
  const std::string path = folder + "/" + std::string(120, 'f') + ".zip";
  ASSERT_GT(path.size(), 260u);

  temporary_file t = held_temporary(temp, "whole");
  ASSERT_NE(nullptr, t.file);
  errno = 0;
  EXPECT_EQ(nullptr, create_temporary(temp).file) << "a file that is there is made anew";
  EXPECT_EQ(EEXIST, errno);
  EXPECT_TRUE(place_temporary(t, path, "placing"));
  EXPECT_EQ("whole", read_file(path));
  EXPECT_EQ("(none)", read_file(temp));

  temporary_file u = held_temporary(temp, "other");
  ASSERT_NE(nullptr, u.file);
  EXPECT_FALSE(place_temporary(u, path, "placing"));
  EXPECT_EQ("whole", read_file(path));
  discard_temporary(u);
  EXPECT_EQ("(none)", read_file(temp));
}

// The file is held from creation until it has its name: while its name is
// taken and the run compares, no sweep (here as from another machine, for a
// process number that runs nowhere) and no second open can take it.
TEST_F(WindowsFiles, TheTemporaryFileIsHeldWhileTheRunCompares) {
  const std::string temp = root() + "/" + temporary_name(4000000000ul, 0);
  const std::string taken = root() + "/a.zip";
  ASSERT_TRUE(write_file(taken, "other bytes"));
  ASSERT_TRUE(write_file(root() + "/same.zip", "new bytes"));
  temporary_file t = held_temporary(temp, "new bytes");
  ASSERT_NE(nullptr, t.file);
  EXPECT_FALSE(place_temporary(t, taken, "storing a.zip"));
  EXPECT_EQ("other bytes", read_file(taken));

  remove_unless_held(temp);
  EXPECT_EQ(nullptr, open_for_reading(temp)) << "a second open of the held file";
  EXPECT_FALSE(same_bytes(t, taken));
  EXPECT_TRUE(same_bytes(t, root() + "/same.zip"));
  EXPECT_TRUE(same_bytes(t, root() + "/same.zip")) << "read from the start again";
  EXPECT_TRUE(place_temporary(t, root() + "/a (2).zip", "storing a (2).zip"));
  EXPECT_EQ(nullptr, t.file);
  EXPECT_EQ("new bytes", read_file(root() + "/a (2).zip"));
  EXPECT_EQ("(none)", read_file(temp));

  // Once a run has let go of its file, the sweep takes it.
  ASSERT_TRUE(write_file(temp, "left by a killed run"));
  remove_unless_held(temp);
  EXPECT_EQ("(none)", read_file(temp));
}

TEST_F(WindowsFiles, NamingThroughTheHandleNeverReplaces) {
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    const std::string name = root() + "/race " + std::to_string(round) + ".zip";
    temporary_file first = held_temporary(root() + "/" + temporary_name(1, round), "first");
    temporary_file second = held_temporary(root() + "/" + temporary_name(2, round), "second");
    ASSERT_NE(nullptr, first.file);
    ASSERT_NE(nullptr, second.file);
    bool placed[2] = {false, false};
    std::thread other([&] { placed[1] = place_temporary(second, name, "storing"); });
    placed[0] = place_temporary(first, name, "storing");
    other.join();
    EXPECT_NE(placed[0], placed[1]);
    EXPECT_EQ(placed[0] ? "first" : "second", read_file(name));
    discard_temporary(first);
    discard_temporary(second);
    EXPECT_EQ(placed[0] ? "first" : "second", read_file(name)) << "discarding the other one";
  }
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(root())) left.insert(entry.path().filename().u8string());
  EXPECT_EQ(50u, left.size());
}

}  // namespace
}  // namespace deckfetch::store
