// base/settings.h: the run's one setting, the template site's address.
#pragma once

#include <string>

namespace deckfetch::base {

struct run_settings {
  // Scheme and host of the template site, without a trailing slash; the
  // entry sets it from the build's SITE_ADDRESS.
  std::string site_address;
};

}  // namespace deckfetch::base
