/*
 * Checks that system_message trims line ends, spaces and both kinds of full stop from the texts of
 * common codes, in whatever language the system uses.
 */
#include "base/system_message-win32.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace deckfetch::base {
namespace {

TEST(SystemMessage, EndsWithoutItsFullStopOrLineEnd) {
  for (const unsigned long error : {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_DISK_FULL, ERROR_FILE_EXISTS}) {
    SCOPED_TRACE(error);
    const std::string words = system_message(error);
    ASSERT_FALSE(words.empty());
    for (const std::string end : {".", "\xE3\x80\x82", "\n", "\r", " "})
      EXPECT_NE(end, words.substr(words.size() - std::min(words.size(), end.size()))) << words;
  }
  // A code Windows has no text for gives an empty string, not a placeholder.
  EXPECT_EQ("", system_message(0xE0001234));
}

}  // namespace
}  // namespace deckfetch::base
