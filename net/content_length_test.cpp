#include "net/content_length.h"

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(ContentLength, ReadsPast32Bits) {
  struct row {
    const char* value;
    std::optional<std::int64_t> expected;
  };
  const row rows[] = {
      {"0", 0},
      {"70000", 70000},
      {"2147483647", 2147483647},
      {"2147483648", 2147483648},  // where a 32-bit long stops
      {"4294967297", 4294967297},  // where a DWORD wraps round
      {"5368709120", 5368709120},
      {" 5368709120\t", 5368709120},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"5 5", std::nullopt},
      {"5, 5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(r.expected, content_length(r.value));
  }
}

}  // namespace
}  // namespace deckfetch::net
