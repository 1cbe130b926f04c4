/*
 * Checks winhttp_error_text() on several connection, answer and TLS errors, on a time-out's bare
 * words, and on an unknown code that still shows its number.
 */
#include "net/winhttp_error-winhttp.h"

#include <windows.h>
#include <winhttp.h>

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(WinhttpErrorText, GivesTheProgramsWordsAndTheNumber) {
  // Each row pairs a WinHTTP constant with its full expected text, number included, so the
  // constant's value is checked as well.
  const struct {
    unsigned long error;
    const char* words;
  } rows[] = {
      {ERROR_WINHTTP_CANNOT_CONNECT, "could not connect to the server (WinHTTP error 12029)"},
      {ERROR_WINHTTP_CONNECTION_ERROR, "the connection was broken off (WinHTTP error 12030)"},
      {ERROR_WINHTTP_NAME_NOT_RESOLVED, "the server's name could not be resolved (WinHTTP error 12007)"},
      {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "the server's answer cannot be read (WinHTTP error 12152)"},
      {ERROR_WINHTTP_SECURE_FAILURE, "no secure connection (TLS) could be made (WinHTTP error 12175)"},
      {ERROR_WINHTTP_TIMEOUT, "timed out"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.words, winhttp_error_text(r.error));
  // An error of no words at all still has its number.
  EXPECT_EQ("error (WinHTTP error 12999)", winhttp_error_text(12999));
}

}  // namespace
}  // namespace deckfetch::net
