/*
 * Gives tests a TCP listener on the loopback address at a port the system picks, then accepts
 * clients, reads each request up to its blank line and sends replies whole. Each socket is a
 * descriptor carried as socket_id.
 */
#include "tests/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace deckfetch::tests {

std::pair<socket_id, int> loopback_listener() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves port zero, so bind picks a free port and getsockname reads it back.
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

socket_id accept_client(socket_id listener) { return accept(static_cast<int>(listener), nullptr, nullptr); }

void read_request_head(socket_id client) {
  char buffer[4096];
  // Ends at the blank line closing the head, or at end of stream or error; bytes read past it are
  // dropped.
  for (std::string seen; seen.find("\r\n\r\n") == std::string::npos;) {
    const ssize_t n = read(static_cast<int>(client), buffer, sizeof buffer);
    if (n <= 0) return;
    seen.append(buffer, static_cast<size_t>(n));
  }
}

bool send_all(socket_id client, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; partial sends loop on the rest.
    const ssize_t n = send(static_cast<int>(client), data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void close_socket(socket_id s) { close(static_cast<int>(s)); }

}  // namespace deckfetch::tests
