// net/limits.h: the bounds on every page fetch and download.
#pragma once

#include "base/settings.h"

namespace deckfetch::net {

// `connect_seconds` (30) to resolve and connect (on Windows, to resolve and
// again to connect); `stall_seconds` (60) at less than a byte a second;
// `max_redirects` (5) followed.
using transfer_limits = base::transfer_limits;

}  // namespace deckfetch::net
