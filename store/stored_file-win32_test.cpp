#include "store/stored_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "store/long_path-win32.h"
#include "tests/windows_files-win32.h"

namespace deckfetch::store {
namespace {

using tests::read_file;
using tests::WindowsFiles;
using tests::write_new_file;

// sync_stored() on the file at `path` as open_for_reading() opens it.
bool synced(const std::string& path) {
  std::FILE* file = open_for_reading(path);
  if (!file) return false;
  const bool ok = sync_stored(file);
  std::fclose(file);
  return ok;
}

// A file this run may not write cannot be flushed: it is taken as it stands.
TEST_F(WindowsFiles, AStoredFileThatCannotBeWrittenIsTakenAsItStands) {
  const std::string path = root() + "/a.zip";
  ASSERT_TRUE(write_new_file(path, "bytes"));
  EXPECT_TRUE(synced(path));
  ASSERT_TRUE(SetFileAttributesW(long_path(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(synced(path)) << "read-only";
  ASSERT_TRUE(SetFileAttributesW(long_path(path).c_str(), FILE_ATTRIBUTE_NORMAL));
  const HANDLE held = CreateFileW(long_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_TRUE(synced(path)) << "held by a program that shares no writing";
  CloseHandle(held);
}

// Open for the comparison, the file keeps its name: no other program can
// move, replace or delete it.
TEST_F(WindowsFiles, AFileOpenForReadingKeepsItsNameAndTellsItsOtherNames) {
  const std::string path = root() + "/a.zip";
  ASSERT_TRUE(write_new_file(path, "bytes"));
  ASSERT_TRUE(write_new_file(root() + "/b.zip", "other"));
  std::FILE* file = open_for_reading(path);
  ASSERT_NE(nullptr, file);
  EXPECT_FALSE(has_other_names(file));
  EXPECT_FALSE(DeleteFileW(long_path(path).c_str()));
  EXPECT_FALSE(MoveFileExW(long_path(root() + "/b.zip").c_str(), long_path(path).c_str(), MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(CreateHardLinkW(long_path(root() + "/c.zip").c_str(), long_path(path).c_str(), nullptr));
  EXPECT_TRUE(has_other_names(file));
  EXPECT_TRUE(sync_stored(file));
  std::fclose(file);
  EXPECT_EQ("bytes", read_file(path));
}

// Only a file on a disk is read: a pipe could hold its reader for ever.
TEST_F(WindowsFiles, OnlyAFileOnADiskIsOpenedForReading) {
  const std::string file = root() + "/a.zip";
  ASSERT_TRUE(write_new_file(file, "bytes"));
  std::FILE* opened = open_for_reading(file);
  ASSERT_NE(nullptr, opened);
  std::fclose(opened);
  const std::string pipe = "\\\\.\\pipe\\deckfetch-" + std::to_string(GetCurrentProcessId());
  const HANDLE server =
      CreateNamedPipeW(long_path(pipe).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, server);
  opened = open_for_reading(pipe);
  EXPECT_EQ(nullptr, opened);
  if (opened) std::fclose(opened);
  CloseHandle(server);
}

}  // namespace
}  // namespace deckfetch::store
