/*
 * Tests which final statuses fail a download and which end a run on a page, the words of both
 * failures, and status_of() on good lines and on lines with extra blanks, tabs, signs, wrong digit
 * counts, a lowercase name or missing parts.
 */
#include "net/status.h"

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(RefusedStatus, AnythingBut200And203IsRefused) {
  // Codes outside HTTP's range, 0 and 999, are refused like any value but the two accepted ones.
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

TEST(StatusOf, OneBlankThreeDigitsAndAReasonOrNone) {
  struct row {
    const char* line;
    std::optional<long> expected;
  };
  // After the blank that follows the code anything may come, tabs included; a bad character
  // anywhere before it, even a "\r" inside the line, fails the line, since only one line end is
  // taken off.
  const row rows[] = {
      {"HTTP/1.1 200 OK\r\n", 200},
      {"HTTP/1.0 404 Not Found\n", 404},
      {"HTTP/1.1 200\r\n", 200},  // no reason phrase
      {"HTTP/1.1 426 \r\n", 426},  // an empty one
      {"HTTP/1.1 103 Early Hints", 103},
      {"HTTP/1.1 302 Found \t x", 302},
      {"HTTP/1.1  404 Not Found\r\n", std::nullopt},  // two blanks: libcurl reads 404
      {"HTTP/1.1 \t404 Not Found\r\n", std::nullopt},
      {"HTTP/1.1 \f404 Not Found\r\n", std::nullopt},
      {"HTTP/1.1 \r404 Not Found\r\n", std::nullopt},
      {"HTTP/1.1\t404 Not Found\r\n", std::nullopt},
      {"HTTP/1.1 +404 Not Found\r\n", std::nullopt},
      {"HTTP/1.1 2000 OK\r\n", std::nullopt},
      {"HTTP/1.1 20 OK\r\n", std::nullopt},
      {"HTTP/1.1 200OK\r\n", std::nullopt},
      {"http/1.1 404 Not Found\r\n", std::nullopt},  // libcurl reads 200
      {" HTTP/1.1 200 OK\r\n", std::nullopt},
      {"HTTP/11 200 OK\r\n", std::nullopt},
      {"HTTP 200 OK\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(r.expected, status_of(r.line));
  }
  // The quoted line loses its "\r\n" but keeps its two blanks, so the words show what could not be
  // read.
  EXPECT_EQ("the answer's status line \"HTTP/1.1  404 Not Found\" cannot be read",
            unreadable_status_line("HTTP/1.1  404 Not Found\r\n"));
}

TEST(RefusedPage, ASiteThatTurnsThePageAwayEndsTheRun) {
  // 101 stands for a final 1xx, and 500 to 599 for the whole 5xx range.
  for (const long status : {101L, 426L, 429L, 500L, 502L, 503L, 504L, 505L, 599L}) {
    SCOPED_TRACE(status);
    EXPECT_TRUE(is_refused_page_status(status));
  }
  // 425 and 428, next to 426 and 429, read as ordinary pages, as do 404, 410 and 451.
  for (const long status : {200L, 203L, 204L, 206L, 300L, 304L, 400L, 401L, 403L, 404L, 410L, 425L, 428L, 451L}) {
    SCOPED_TRACE(status);
    EXPECT_FALSE(is_refused_page_status(status));
  }
  EXPECT_EQ(
      "the site answered with status 503 instead of the page; a later run counts the downloads already stored as "
      "stored",
      refused_page(503, std::nullopt));
  // The retry-after value is quoted as given, without being read as a date.
  EXPECT_EQ(
      "the site answered with status 429 instead of the page, asking to retry after \"Wed, 21 Oct 2015 07:28:00 "
      "GMT\"; a later run counts the downloads already stored as stored",
      refused_page(429, "Wed, 21 Oct 2015 07:28:00 GMT"));
}

}  // namespace
}  // namespace deckfetch::net
