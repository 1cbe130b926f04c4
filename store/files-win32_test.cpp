#include "store/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/messages.h"
#include "base/system_message-win32.h"
#include "store/long_path-win32.h"
#include "store/names.h"
#include "store/origin.h"

namespace deckfetch::store {
namespace {

struct name_row {
  std::string title, extension;
  unsigned n;
  std::string expected;
};

std::string repeated(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

const std::string astral = "\xF0\x9D\x92\x9C";  // U+1D49C, two UTF-16 units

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
    {"COM¹", "txt", 1, "_COM¹.txt"},
    {"com²", "zip", 1, "_com².zip"},
    {"LPT³", "zip", 1, "_LPT³.zip"},
    {"lpt¹ ", "zip", 1, "_lpt¹ .zip"},
    {"CONIN$", "zip", 1, "_CONIN$.zip"},
    {"CONOUT$", "zip", 1, "_CONOUT$.zip"},
    {"CON", "zip", 2, "CON (2).zip"},
    {"CONSOLE", "zip", 1, "CONSOLE.zip"},
    {"COM10", "zip", 1, "COM10.zip"},
    {"COM", "zip", 1, "COM.zip"},
    {"COM⁴", "zip", 1, "COM⁴.zip"},
    {"COM¹²", "zip", 1, "COM¹².zip"},
    {"LPT¹", "zip", 2, "LPT¹ (2).zip"},
    {"xCOM¹", "zip", 1, "xCOM¹.zip"},
    {"xNUL", "zip", 1, "xNUL.zip"},
    {"普通模板", "zip", 1, "普通模板.zip"},
};

// Windows' limit counts 255 UTF-16 units, not bytes.
const name_row long_rows[] = {
    {repeated("模", 100), "zip", 1, repeated("模", 100) + ".zip"},
    {repeated("模", 300), "zip", 1, repeated("模", 251) + ".zip"},
    {repeated("模", 300), "zip", 2, repeated("模", 247) + " (2).zip"},
    {repeated(astral, 130), "zip", 1, repeated(astral, 125) + ".zip"},
    // 251 units would end in half of the last character
    {repeated("模", 250) + astral + "x", "zip", 1, repeated("模", 250) + ".zip"},
    {"模", repeated(astral, 200), 1, "模." + repeated(astral, 126)},
};

// Under Wine, whose folders are Unix ones, the limit is 255 bytes, as on
// Linux.
const name_row wine_long_rows[] = {
    {repeated("模", 100), "zip", 1, repeated("模", 83) + ".zip"},
    {repeated("模", 300), "zip", 2, repeated("模", 82) + " (2).zip"},
    {repeated(astral, 130), "zip", 1, repeated(astral, 62) + ".zip"},
    {"模", repeated(astral, 200), 1, "模." + repeated(astral, 62)},
};

bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(WindowsFileName, ChangesWhatWindowsRefusesOrDrops) {
  for (const name_row& r : windows_rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
  }
}

TEST(WindowsFileName, CutsLongNamesTo255Units) {
  const auto expect = [](const auto& rows) {
    for (const name_row& r : rows) {
      SCOPED_TRACE(r.title.substr(0, 12));
      EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
    }
  };
  if (under_wine())
    expect(wine_long_rows);
  else
    expect(long_rows);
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

// A temporary file at `path` that holds `bytes`, synced and still held.
temporary_file held_temporary(const std::string& path, const std::string& bytes) {
  temporary_file t = create_temporary(path);
  if (t.file) {
    std::fwrite(bytes.data(), 1, bytes.size(), t.file);
    sync_temporary(t);
  }
  return t;
}

// Writes `bytes` into the file at `path`, made anew or emptied.
bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(native_path(path), std::ios::binary);
  return static_cast<bool>(file << bytes);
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

// Writes `bytes` into a new file at `path`, through its long form: a name
// of 255 units in a temporary folder passes MAX_PATH.
bool write_new_file(const std::string& path, const std::string& bytes) {
  const HANDLE h = CreateFileW(long_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  return CloseHandle(h) && ok;
}

// Makes each name of `rows` in `folder`, and expects to list back and read
// exactly those.
template <size_t n>
void expect_names_land(const std::string& folder, const name_row (&rows)[n]) {
  std::set<std::string> expected, found;
  for (const name_row& r : rows) {
    const std::string name = file_name(r.title, r.extension, r.n);
    EXPECT_TRUE(write_new_file(folder + "/" + name, name)) << r.expected.substr(0, 40);
    expected.insert(name);
  }
  for (const auto& entry : std::filesystem::directory_iterator(native_path(folder)))
    found.insert(entry.path().filename().u8string());
  EXPECT_EQ(expected, found);
  for (const std::string& name : expected) EXPECT_EQ(name, read_file(folder + "/" + name));
}

TEST_F(WindowsFiles, EveryNameLandsAsItStands) { expect_names_land(root(), windows_rows); }

TEST_F(WindowsFiles, LongNamesLandWhole) {
  if (under_wine())
    expect_names_land(root(), wine_long_rows);
  else
    expect_names_land(root(), long_rows);
}

// A name the file system keeps in another form is never given, and nothing
// stays under that form: under Wine, a name past the 255 bytes of its Unix
// file system, which Wine cuts there.
TEST_F(WindowsFiles, ANameKeptOnlyCutIsNotGiven) {
  const std::string name = repeated("模", 100) + ".zip";
  temporary_file t = held_temporary(root() + "/" + temporary_name(process_id(), 0), "whole");
  ASSERT_NE(nullptr, t.file);
  if (!under_wine()) {
    EXPECT_TRUE(place_temporary(t, root() + "/" + name, "storing"));
    EXPECT_EQ("whole", read_file(root() + "/" + name));
    return;
  }
  try {
    place_temporary(t, root() + "/" + name, "storing");
    ADD_FAILURE() << "the name was given";
  } catch (const base::failure& e) {
    EXPECT_EQ("storing: the folder keeps the name only as " + repeated("模", 85), std::string(e.what()));
  }
  ASSERT_NE(nullptr, t.file) << "still held, to be discarded";
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(root())) left.insert(entry.path().filename().u8string());
  EXPECT_EQ(std::set<std::string>{temporary_name(process_id(), 0)}, left);
  discard_temporary(t);
  EXPECT_TRUE(std::filesystem::is_empty(root()));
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

// The volume of a file whose path passes MAX_PATH is found, and the file
// marked, where the volume has streams (not Wine's).
TEST_F(WindowsFiles, FilesPastMaxPathAreMarked) {
  const std::string folder = root() + "/" + std::string(250, 'd');
  ASSERT_TRUE(std::filesystem::create_directory(native_path(folder)));
  const std::string path = folder + "/a.zip";
  ASSERT_GT(long_path(path).size(), 260u);
  ASSERT_TRUE(write_new_file(path, "whole"));
  mark_origin(path, "http://h/soft/a.zip", "http://h/ppt/a.html");
  EXPECT_EQ("whole", read_file(path));
  DWORD flags = 0;
  const std::wstring drive = long_path(root()).substr(0, 7);  // "\\?\C:\"
  ASSERT_TRUE(GetVolumeInformationW(drive.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
  if ((flags & FILE_NAMED_STREAMS) == 0) GTEST_SKIP() << "the volume has no streams";
  EXPECT_EQ(zone_identifier("http://h/soft/a.zip", "http://h/ppt/a.html"), read_file(path + ":Zone.Identifier"));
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

// Past 2 and 4 GiB the temporary file takes every byte, written as a
// download writes it: through the C runtime's stream, in pieces of 512 KiB
// into a buffer of 1 MiB (store/save.cpp).
TEST_F(WindowsFiles, FilesPast4GiBAreWrittenWhole) {
  temporary_file t = create_temporary(root() + "/" + temporary_name(process_id(), 0));
  ASSERT_NE(nullptr, t.file);
  std::vector<char> buffer(1 << 20), piece(512 * 1024, 'x');
  std::setvbuf(t.file, buffer.data(), _IOFBF, buffer.size());
  const std::int64_t total = (std::int64_t{5} << 30) + 1;
  for (std::int64_t written = 0; written < total;) {
    const size_t n = static_cast<size_t>(std::min<std::int64_t>(piece.size(), total - written));
    ASSERT_EQ(n, std::fwrite(piece.data(), 1, n, t.file)) << "at " << written;
    written += static_cast<std::int64_t>(n);
  }
  ASSERT_TRUE(sync_temporary(t));
  EXPECT_EQ(total, stored_size(t));
  discard_temporary(t);
}

TEST_F(WindowsFiles, FailuresAreSaidInWindowsOwnWords) {
  const std::string path = root() + "/held.zip";
  const HANDLE held = CreateFileW(long_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_EQ(nullptr, open_for_reading(path));
  EXPECT_EQ("another program has the file open (Windows error 32)", failure_reason());
  CloseHandle(held);

  // The system's text, in the user's language, and the number to search by.
  EXPECT_EQ(nullptr, open_for_reading(root() + "/no folder/a.zip"));
  const std::string words = base::system_message(ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(words.empty());
  EXPECT_EQ(words + " (Windows error 3)", failure_reason());

  // A failure of the C runtime's own has errno alone.
  SetLastError(ERROR_SUCCESS);
  errno = ENOSPC;
  EXPECT_EQ(std::strerror(ENOSPC), failure_reason());
}

// A failure of the C runtime's own is said in its words, whatever harmless
// failure of an earlier call Windows still holds as its last error.
TEST_F(WindowsFiles, AFailureOfTheCRuntimeIsNotSaidInAnEarlierCallsWords) {
  temporary_file t = create_temporary(root() + "/" + temporary_name(process_id(), 0));
  ASSERT_NE(nullptr, t.file);
  // The stream's descriptor closed under it: its writes fail in the C
  // runtime, with no Windows call.
  ASSERT_EQ(0, _close(_fileno(t.file)));
  std::setvbuf(t.file, nullptr, _IONBF, 0);
  SetLastError(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(0u, write_temporary(t, "bytes", 5));
  EXPECT_EQ(base::error_words(EBADF), failure_reason()) << "writing";

  std::setvbuf(t.file, nullptr, _IOFBF, 4096);
  write_temporary(t, "bytes", 5);
  SetLastError(ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(sync_temporary(t));
  EXPECT_EQ(base::error_words(EBADF), failure_reason()) << "syncing";
  discard_temporary(t);
  EXPECT_TRUE(std::filesystem::is_empty(root()));
}

}  // namespace
}  // namespace deckfetch::store
