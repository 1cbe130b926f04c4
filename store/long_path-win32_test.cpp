/*
 * Checks long_path() against a table of UNC, drive and already-long inputs, nt_path() against its
 * prefix swap, and a rooted path without a drive against the current drive.
 */
#include "store/long_path-win32.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace deckfetch::store {
namespace {

TEST(LongPath, TakesTheFormOfItsRoot) {
  struct row {
    const char* path;
    const wchar_t* expected;
  };
  // GetFullPathNameW resolves forward slashes, "." and ".." before the prefix goes on, so
  // "D:/x/./y/../z" becomes "\\?\D:\x\z"; an input that already starts "\\?\" comes back
  // unchanged.
  const row rows[] = {
      {"\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
      {"//server/share/newnew/a.zip", L"\\\\?\\UNC\\server\\share\\newnew\\a.zip"},
      {"\\\\server\\share\\a\\..\\newnew\\", L"\\\\?\\UNC\\server\\share\\newnew\\"},
      {"C:\\newnew\\a.zip", L"\\\\?\\C:\\newnew\\a.zip"},
      {"D:/x/./y/../z", L"\\\\?\\D:\\x\\z"},
      {"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
      {"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(r.expected, long_path(r.path));
  }
}

TEST(NtPath, TakesTheKernelsPrefix) {
  EXPECT_EQ(L"\\??\\C:\\newnew\\a.zip", nt_path(L"\\\\?\\C:\\newnew\\a.zip"));
  EXPECT_EQ(L"\\??\\UNC\\server\\share\\a.zip", nt_path(L"\\\\?\\UNC\\server\\share\\a.zip"));
  EXPECT_EQ(L"relative\\a.zip", nt_path(L"relative\\a.zip"));
}

// "\newnew\" is the current drive's root folder, whatever the current folder.
TEST(LongPath, PutsTheDownloadFolderAtTheCurrentDrivesRoot) {
  wchar_t current[MAX_PATH] = L"";
  // A result above two characters rules out a failed read (0) before current[1] is checked for the
  // drive's colon.
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 2u);
  ASSERT_EQ(L':', current[1]) << "the tests run on a drive";
  // The expected form is built from current[0], since the drive letter depends on where the tests
  // run.
  EXPECT_EQ(std::wstring(L"\\\\?\\") + current[0] + L":\\newnew\\模板.zip", long_path("\\newnew\\模板.zip"));
}

}  // namespace
}  // namespace deckfetch::store
