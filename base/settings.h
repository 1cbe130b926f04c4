// base/settings.h: the run's one setting, the template site's address.
#pragma once

#include <string>

namespace deckfetch::base {

struct run_settings {
  // Scheme and host of the template site, without a trailing slash; the
  // entry sets it from the build's SITE_ADDRESS.
  std::string site_address;
};

// The bounds of net/limits.h, under their old name until store/save.h and
// net/proxy-winhttp.h take net::transfer_limits; then it goes to net/limits.h.
struct transfer_limits {
  long connect_seconds = 30;
  long stall_seconds = 60;
  long max_redirects = 5;
};

}  // namespace deckfetch::base
