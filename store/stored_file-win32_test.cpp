#include "store/stored_file.h"

#include <windows.h>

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

}  // namespace
}  // namespace deckfetch::store
