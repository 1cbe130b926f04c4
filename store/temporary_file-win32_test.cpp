#include "store/temporary_file.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/messages.h"
#include "base/system_message-win32.h"
#include "store/long_path-win32.h"
#include "store/names.h"
#include "store/save.h"
#include "store/stream-win32.h"
#include "tests/windows_files-win32.h"

namespace deckfetch::store {
namespace {

using base::under_wine;
using tests::read_file;
using tests::repeated;
using tests::WindowsFiles;

// A temporary file at `path` that holds `bytes`, synced and still held.
temporary_file held_temporary(const std::string& path, const std::string& bytes) {
  temporary_file t = create_temporary(path);
  if (t.file) {
    std::fwrite(bytes.data(), 1, bytes.size(), t.file);
    sync_temporary(t);
  }
  return t;
}

// same_bytes() on the file at `path` as the download's clash opens it.
bool same(temporary_file& t, const std::string& path) {
  std::FILE* other = open_for_reading(path);
  const bool same = other && same_bytes(t, other);
  if (other) std::fclose(other);
  return same;
}

// Writes `bytes` into the file at `path`, made anew or emptied.
bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(native_path(path), std::ios::binary);
  return static_cast<bool>(file << bytes);
}

// Moves the file `t` holds to `path` through its handle, as only its holder
// can; false when that fails.
bool move_held(temporary_file& t, const std::string& path) {
  const std::wstring target = nt_path(long_path(path));
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  const size_t name_bytes = target.size() * sizeof(wchar_t);
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(handle_of(t.file), FileRenameInfo, info, static_cast<DWORD>(buffer.size()));
}

// A name the file system keeps in another form is never given, and nothing
// stays under that form: under Wine, a name past the 255 bytes of its Unix
// file system, which Wine cuts there.
TEST_F(WindowsFiles, ANameKeptOnlyCutIsNotGiven) {
  const std::string name = repeated("模", 100) + ".zip";
  temporary_file t = held_temporary(root() + "/" + temporary_name(process_id(), 0), "whole");
  ASSERT_NE(nullptr, t.file);
  if (!under_wine()) {
    EXPECT_EQ(placement::placed, place_temporary(t, root() + "/" + name, "storing"));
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

// A name the folder refuses leaves the file held under its temporary name,
// for the next name to try; Windows and Wine answer ERROR_INVALID_NAME alike.
TEST_F(WindowsFiles, ANameTheFolderRefusesLeavesTheFileHeld) {
  const std::string temp = root() + "/" + temporary_name(process_id(), 0);
  temporary_file t = held_temporary(temp, "whole");
  ASSERT_NE(nullptr, t.file);
  EXPECT_EQ(placement::refused, place_temporary(t, root() + "/a?b.zip", "storing a?b.zip"));
  ASSERT_NE(nullptr, t.file);
  remove_unless_held(temp);
  EXPECT_EQ(placement::placed, place_temporary(t, root() + "/a_b.zip", "storing a_b.zip"));
  EXPECT_EQ("whole", read_file(root() + "/a_b.zip"));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(root()), {}));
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
  EXPECT_EQ(placement::placed, place_temporary(t, path, "placing"));
  EXPECT_EQ("whole", read_file(path));
  EXPECT_EQ("(none)", read_file(temp));

  temporary_file u = held_temporary(temp, "other");
  ASSERT_NE(nullptr, u.file);
  EXPECT_EQ(placement::taken, place_temporary(u, path, "placing"));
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
  EXPECT_EQ(placement::taken, place_temporary(t, taken, "storing a.zip"));
  EXPECT_EQ("other bytes", read_file(taken));

  remove_unless_held(temp);
  EXPECT_EQ(nullptr, open_for_reading(temp)) << "a second open of the held file";
  EXPECT_FALSE(same(t, taken));
  EXPECT_TRUE(same(t, root() + "/same.zip"));
  EXPECT_TRUE(same(t, root() + "/same.zip")) << "read from the start again";
  EXPECT_EQ(placement::placed, place_temporary(t, root() + "/a (2).zip", "storing a (2).zip"));
  EXPECT_EQ(nullptr, t.file);
  EXPECT_EQ("new bytes", read_file(root() + "/a (2).zip"));
  EXPECT_EQ("(none)", read_file(temp));

  // Once a run has let go of its file, the sweep takes it.
  ASSERT_TRUE(write_file(temp, "left by a killed run"));
  remove_unless_held(temp);
  EXPECT_EQ("(none)", read_file(temp));
}

// Something else stands under the temporary name once the download is done
// (moved aside here by the run itself; under Wine a Unix program ignores the
// sharing): the run's file gets no name, and what stands there stays.
TEST_F(WindowsFiles, ATemporaryNameThatNoLongerLeadsToTheFileIsNeverPlaced) {
  const std::string temp = root() + "/" + temporary_name(process_id(), 0);
  const struct {
    const char* what;
    bool folder;
  } cases[] = {{"another file", false}, {"a folder", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temporary_file t = held_temporary(temp, "downloaded");
    ASSERT_NE(nullptr, t.file);
    ASSERT_TRUE(move_held(t, root() + "/moved aside"));
    if (c.folder)
      ASSERT_TRUE(std::filesystem::create_directory(native_path(temp)));
    else
      ASSERT_TRUE(write_file(temp, "other bytes"));
    try {
      place_temporary(t, root() + "/a.zip", "storing a.zip in x");
      ADD_FAILURE() << "placed";
    } catch (const base::failure& e) {
      EXPECT_EQ("storing a.zip in x: the unfinished file was replaced by another program", std::string(e.what()));
    }
    EXPECT_EQ("(none)", read_file(root() + "/a.zip"));
    discard_temporary(t);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root()))
      left.insert(entry.path().filename().u8string());
    EXPECT_EQ(std::set<std::string>{temporary_name(process_id(), 0)}, left);
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(native_path(temp)));
    } else {
      EXPECT_EQ("other bytes", read_file(temp));
    }
    std::filesystem::remove_all(native_path(temp));
  }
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
    std::thread other([&] { placed[1] = place_temporary(second, name, "storing") == placement::placed; });
    placed[0] = place_temporary(first, name, "storing") == placement::placed;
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
    const size_t n = static_cast<size_t>(std::min(static_cast<std::int64_t>(piece.size()), total - written));
    ASSERT_EQ(n, std::fwrite(piece.data(), 1, n, t.file)) << "at " << written;
    written += static_cast<std::int64_t>(n);
  }
  ASSERT_TRUE(sync_temporary(t));
  EXPECT_EQ(total, stored_size(t));
  discard_temporary(t);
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
  // With its handle gone, nothing tells that the name still leads to the
  // file: it is left to a later run's sweep.
  const std::string path = t.path;
  discard_temporary(t);
  EXPECT_EQ("", read_file(path));
  remove_unless_held(path);
  EXPECT_TRUE(std::filesystem::is_empty(root()));
}

}  // namespace
}  // namespace deckfetch::store
