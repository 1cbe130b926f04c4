/*
 * Checks that is_http_address takes either scheme in any case, and refuses other schemes, a single
 * slash, a missing scheme and empty text.
 */
#include "net/http.h"

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(IsHttpAddress, TakesHttpAndHttpsInAnyCase) {
  for (const char* a : {"http://h/x", "HTTPS://h", "Http://h"}) EXPECT_TRUE(is_http_address(a)) << a;
  for (const char* a : {"file:///x", "ftp://h", "http:/h", "//h/x", "httpx://h", ""})
    EXPECT_FALSE(is_http_address(a)) << a;
}

}  // namespace
}  // namespace deckfetch::net
