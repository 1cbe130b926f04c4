#include "store/file_failure-win32.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/system_message-win32.h"
#include "store/long_path-win32.h"
#include "store/stored_file.h"
#include "store/temporary_file.h"
#include "tests/windows_files-win32.h"

namespace deckfetch::store {
namespace {

using tests::WindowsFiles;

TEST_F(WindowsFiles, FailuresAreSaidInWindowsOwnWords) {
  const std::string path = root() + "/held.zip";
  const HANDLE held =
      CreateFileW(long_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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

}  // namespace
}  // namespace deckfetch::store
