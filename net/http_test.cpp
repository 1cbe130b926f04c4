#include "net/http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"

namespace deckfetch::net {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// A loopback port that takes connections into its backlog and never
// answers them. Returns the socket and its port, or -1.
std::pair<int, int> silent_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    return {-1, 0};
  return {s, ntohs(a.sin_port)};
}

TEST(HttpGet, AServerThatNeverAnswersTimesOut) {
  const auto [socket, port] = silent_port();
  if (socket < 0) GTEST_SKIP() << "cannot listen on a loopback port here";
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/page.html";
  base::transfer_limits short_limits;
  short_limits.stall_seconds = 1;
  EXPECT_THAT([&] { http_get(address, {}, short_limits, {discard, nullptr, nullptr}, "fetching"); },
              ThrowsMessage<base::failure>(HasSubstr("fetching " + address + ": timed out")));
  close(socket);
}

TEST(HttpGet, RefusesOtherSchemes) {
  for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/a", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(address);
    EXPECT_THAT([&] { http_get(address, {}, {}, {discard, nullptr, nullptr}, "downloading"); },
                ThrowsMessage<base::failure>(HasSubstr(std::string("downloading ") + address + ": ")));
  }
}

}  // namespace
}  // namespace deckfetch::net
