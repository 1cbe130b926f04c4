#include "net/status.h"

#include "base/messages.h"

namespace deckfetch::net {

bool is_refused_status(long status) { return status != 200 && status != 203; }

std::string refused_status(long status) {
  return base::message("The requested URL returned error: %s", std::to_string(status));
}

}  // namespace deckfetch::net
