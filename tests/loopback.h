// tests/loopback.h: the plain TCP side of the unit tests' HTTP servers on
// 127.0.0.1, for the tests that drive the real client; defined in
// tests/loopback-posix.cpp and tests/loopback-win32.cpp.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace deckfetch::tests {

// A socket as the system numbers it (a descriptor, or Winsock's SOCKET);
// -1 for none.
using socket_id = std::intptr_t;

// A socket listening on a free loopback port: the socket and its port, or
// {-1, 0} where none can be had.
std::pair<socket_id, int> loopback_listener();

// The next connection to `listener`, waited for; -1 when it fails.
socket_id accept_client(socket_id listener);

// Reads from `client` up to the end of a request's headers, or until it
// hangs up.
void read_request_head(socket_id client);

// Sends all of `data` to `client`, as far as it takes it; false when it
// stopped taking it (no SIGPIPE then).
bool send_all(socket_id client, std::string_view data);

void close_socket(socket_id s);

}  // namespace deckfetch::tests
