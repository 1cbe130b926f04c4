// net/status.h: what a final status means to a request that takes a 2xx
// answer only.
#pragma once

#include <string>

namespace deckfetch::net {

// Whether such a request fails on a final `status`: anything outside 200 to 299.
bool is_refused_status(long status);

// Why it fails: "The requested URL returned error: <status>".
std::string refused_status(long status);

}  // namespace deckfetch::net
