#include "net/status.h"

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(RefusedStatus, AnythingBut200And203IsRefused) {
  for (const long status :
       {0L, 100L, 199L, 201L, 202L, 204L, 205L, 206L, 207L, 226L, 299L, 300L, 304L, 399L, 400L, 404L, 500L, 999L}) {
    SCOPED_TRACE(status);
    EXPECT_TRUE(is_refused_status(status));
  }
  for (const long status : {200L, 203L}) {
    SCOPED_TRACE(status);
    EXPECT_FALSE(is_refused_status(status));
  }
  EXPECT_EQ(refused_status(304), "The requested URL returned error: 304");
}

}  // namespace
}  // namespace deckfetch::net
