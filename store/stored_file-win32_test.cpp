#include "store/stored_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "store/long_path-win32.h"
#include "tests/windows_files-win32.h"

namespace deckfetch::store {
namespace {

using tests::WindowsFiles;
using tests::write_new_file;

// A file this run may not write cannot be flushed: it is taken as it stands.
TEST_F(WindowsFiles, AStoredFileThatCannotBeWrittenIsTakenAsItStands) {
  const std::string path = root() + "/a.zip";
  ASSERT_TRUE(write_new_file(path, "bytes"));
  EXPECT_TRUE(sync_stored(path));
  ASSERT_TRUE(SetFileAttributesW(long_path(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(sync_stored(path)) << "read-only";
  ASSERT_TRUE(SetFileAttributesW(long_path(path).c_str(), FILE_ATTRIBUTE_NORMAL));
  const HANDLE held =
      CreateFileW(long_path(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_TRUE(sync_stored(path)) << "held without sharing";
  CloseHandle(held);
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
