/*
 * Checks zone_identifier's exact text: zone 3, the referrer line before the host line, each ended
 * by CR LF.
 */
#include "store/origin.h"

#include <gtest/gtest.h>

namespace deckfetch::store {
namespace {

TEST(ZoneIdentifier, NamesTheInternetZoneAndBothAddresses) {
  EXPECT_EQ(
      "[ZoneTransfer]\r\n"
      "ZoneId=3\r\n"
      "ReferrerUrl=http://h/ppt/1001.html\r\n"
      "HostUrl=http://h/soft/2019/1001.zip\r\n",
      zone_identifier("http://h/soft/2019/1001.zip", "http://h/ppt/1001.html"));
}

}  // namespace
}  // namespace deckfetch::store
