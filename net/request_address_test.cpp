/*
 * Checks request_address() against a table of addresses and the exact form each goes out in:
 * blanks, UTF-8, controls, stray and valid percent signs, a query and fragment left alone, and
 * hosts with no path or a port.
 */
#include "net/request_address.h"

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(RequestAddress, EncodesWhatCannotStandInARequestLine) {
  struct row {
    const char* address;
    const char* expected;
  };
  // In "a%20b%zz%4" only "%20" is a whole escape; the other two get their "%" written as "%25". In
  // the last row the first of "/?#" is the "?", so the later "/" is part of the query.
  const row rows[] = {
      {"http://h/moban/jianjie//ppt_jianjie_1.html", "http://h/moban/jianjie//ppt_jianjie_1.html"},
      {"http://h/soft/2019/a b.zip", "http://h/soft/2019/a%20b.zip"},
      {"http://h/soft/中文.zip", "http://h/soft/%E4%B8%AD%E6%96%87.zip"},
      {"http://h/a%20b%zz%4", "http://h/a%20b%25zz%254"},
      {"http://h/a\r\nHost: x\t", "http://h/a%0D%0AHost:%20x%09"},
      {"http://h/a\x7f", "http://h/a%7F"},
      {"http://h/q?x=1&y=\"<>\"#f", "http://h/q?x=1&y=\"<>\"#f"},
      {"http://h", "http://h"},
      {"http://h:8080/a b", "http://h:8080/a%20b"},
      {"http://h.example?q=a b", "http://h.example/?q=a%20b"},
      {"http://h:81#f g", "http://h:81/#f%20g"},
      {"http://h?q=a b/soft/x.zip", "http://h/?q=a%20b/soft/x.zip"},
  };
  for (const row& r : rows) {
    // Names the address of a row that fails.
    SCOPED_TRACE(r.address);
    EXPECT_EQ(r.expected, request_address(r.address));
  }
}

}  // namespace
}  // namespace deckfetch::net
