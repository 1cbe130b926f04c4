/*
 * Tests that on Windows mark_origin finds the volume of a file whose long path passes MAX_PATH and
 * writes its Zone.Identifier stream, leaving the file's bytes as they were; the stream check is
 * skipped where the volume has no named streams.
 */
#include "store/origin.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "store/long_path-win32.h"
#include "store/names.h"
#include "store/stored_file.h"
#include "tests/windows_files-win32.h"

namespace deckfetch::store {
namespace {

using tests::read_file;
using tests::WindowsFiles;
using tests::write_new_file;

// The volume of a file whose path passes MAX_PATH is found, and the file
// marked, where the volume has streams (not Wine's).
TEST_F(WindowsFiles, FilesPastMaxPathAreMarked) {
  // A 250-character folder name pushes the file's long path past 260 units.
  const std::string folder = root() + "/" + std::string(250, 'd');
  ASSERT_TRUE(std::filesystem::create_directory(native_path(folder)));
  const std::string path = folder + "/a.zip";
  ASSERT_GT(long_path(path).size(), 260u);
  ASSERT_TRUE(write_new_file(path, "whole"));
  std::FILE* file = open_for_reading(path);
  ASSERT_NE(nullptr, file);
  mark_origin(file, path, "http://h/soft/a.zip", "http://h/ppt/a.html");
  std::fclose(file);
  EXPECT_EQ("whole", read_file(path));
  DWORD flags = 0;
  // The first seven units of the long form, the prefix and drive root, name the volume to query.
  const std::wstring drive = long_path(root()).substr(0, 7);  // "\\?\C:\"
  ASSERT_TRUE(GetVolumeInformationW(drive.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
  if ((flags & FILE_NAMED_STREAMS) == 0) GTEST_SKIP() << "the volume has no streams";
  EXPECT_EQ(zone_identifier("http://h/soft/a.zip", "http://h/ppt/a.html"), read_file(path + ":Zone.Identifier"));
}

}  // namespace
}  // namespace deckfetch::store
