/*
 * Checks which Windows display languages pick the built-in catalogue. Each row pairs a LANGID
 * built with MAKELANGID with the expected answer and with a locale name that labels any failure.
 */
#include "base/messages.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace deckfetch::base {
namespace {

TEST(ReadsTheCatalogue, SimplifiedChineseAloneReadsIt) {
  struct row {
    const char* name;
    LANGID language;
    bool reads;
  };
  const row rows[] = {
      {"zh-CN", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), true},
      {"zh-SG", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), true},
      {"zh-TW", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), false},
      {"zh-HK", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), false},
      {"zh-MO", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU), false},
      {"en-US", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), false},
      // the sub-language of zh-CN under another language
      {"en-GB", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), false},
      {"ja-JP", MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), false},
  };
  // Streaming the row's name into the expectation names the failing language, since one test
  // covers all eight rows.
  for (const row& r : rows) EXPECT_EQ(r.reads, reads_the_catalogue(r.language)) << r.name;
}

}  // namespace
}  // namespace deckfetch::base
