// tests/loopback.h: the plain TCP side of the unit tests' HTTP servers on
// 127.0.0.1, for the tests that drive the real client.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace deckfetch::tests {

// A socket listening on a free loopback port: the socket and its port, or
// {-1, 0} where none can be had.
inline std::pair<int, int> loopback_listener() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (s >= 0) close(s);
    return {-1, 0};
  }
  return {s, ntohs(a.sin_port)};
}

// Reads from `client` up to the end of a request's headers, or until it
// hangs up.
inline void read_request_head(int client) {
  char buffer[4096];
  for (std::string seen; seen.find("\r\n\r\n") == std::string::npos;) {
    const ssize_t n = read(client, buffer, sizeof buffer);
    if (n <= 0) return;
    seen.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace deckfetch::tests
