// net/limits.h: the bounds on every page fetch and download.
#pragma once

namespace deckfetch::net {

// `connect_seconds` (30) to resolve and connect (on Windows, to resolve and
// again to connect); `stall_seconds` (60) at less than a byte a second;
// `max_redirects` (5) followed.
struct transfer_limits {
  long connect_seconds = 30;
  long stall_seconds = 60;
  long max_redirects = 5;
};

}  // namespace deckfetch::net
