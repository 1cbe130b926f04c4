/*
 * Checks that connection errors are read as Winsock's codes, and that curl_reason() words a
 * refused connection in the program's terms, keeps libcurl's text for a time-out and gives any
 * other code Windows' text with its number.
 */
#include "net/socket_error.h"

#include <winsock2.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "base/system_message-win32.h"
#include "net/curl_reason.h"

namespace deckfetch::net {
namespace {

const char* const connect_failure = "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server";

// libcurl reports Winsock's codes here (CURLINFO_OS_ERRNO), never errno's.
TEST(SocketError, ReadsWinsocksCodes) {
  EXPECT_TRUE(is_connection_refused(WSAECONNREFUSED));
  // The errno value of the same name must not match, since libcurl hands over Winsock's code.
  EXPECT_FALSE(is_connection_refused(ECONNREFUSED));
  EXPECT_TRUE(is_connection_timed_out(WSAETIMEDOUT));
  EXPECT_FALSE(is_connection_timed_out(ETIMEDOUT));
  EXPECT_EQ("could not connect to 127.0.0.1 port 9: connection refused",
            curl_reason(CURLE_COULDNT_CONNECT, connect_failure, WSAECONNREFUSED));
  // A time-out gets no words of its own here, so libcurl's message stands as it is.
  EXPECT_EQ(connect_failure, curl_reason(CURLE_COULDNT_CONNECT, connect_failure, WSAETIMEDOUT));
  const std::string windows_words = base::system_message(WSAEHOSTUNREACH);
  // When Windows has no text for the code, "error" takes its place; the number shown is the code
  // given, WSAEHOSTUNREACH.
  EXPECT_EQ("could not connect to 127.0.0.1 port 9: " + (windows_words.empty() ? "error" : windows_words) +
                " (Windows error 10065)",
            curl_reason(CURLE_COULDNT_CONNECT, connect_failure, WSAEHOSTUNREACH));
}

}  // namespace
}  // namespace deckfetch::net
