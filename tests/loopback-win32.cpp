/*
 * Winsock twin of the loopback helpers: a listener on the loopback address at a system-picked
 * port, accepting clients, reading a request head and sending whole replies. Winsock is started
 * once per process before the first listener. A SOCKET is carried as socket_id and cast back by
 * as_socket().
 */
#include "tests/loopback.h"

#include <winsock2.h>

#include <string>

namespace deckfetch::tests {

namespace {

SOCKET as_socket(socket_id s) { return static_cast<SOCKET>(s); }

}  // namespace

std::pair<socket_id, int> loopback_listener() {
  // Runs once, on the first call; if startup fails, this and every later call return {-1, 0}.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return {-1, 0};
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Port zero lets bind choose a free port, which getsockname then reports.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof a;
  if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (s != INVALID_SOCKET) closesocket(s);
    return {-1, 0};
  }
  return {static_cast<socket_id>(s), ntohs(a.sin_port)};
}

socket_id accept_client(socket_id listener) {
  const SOCKET client = accept(as_socket(listener), nullptr, nullptr);
  // INVALID_SOCKET becomes -1, so callers test for failure the same way as on POSIX.
  return client == INVALID_SOCKET ? -1 : static_cast<socket_id>(client);
}

void read_request_head(socket_id client) {
  char buffer[4096];
  for (std::string seen; seen.find("\r\n\r\n") == std::string::npos;) {
    // Returns when the blank line ending the head arrives, or on close or error.
    const int n = recv(as_socket(client), buffer, sizeof buffer, 0);
    if (n <= 0) return;
    seen.append(buffer, static_cast<size_t>(n));
  }
}

bool send_all(socket_id client, std::string_view data) {
  while (!data.empty()) {
    const int n = send(as_socket(client), data.data(), static_cast<int>(data.size()), 0);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void close_socket(socket_id s) { closesocket(as_socket(s)); }

}  // namespace deckfetch::tests
