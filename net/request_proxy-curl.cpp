#include "net/request_proxy.h"

namespace deckfetch::net {

// libcurl takes the proxy from the environment, as curl does.
void set_request_proxy(CURL*, const std::string&, const transfer_limits&) {}

}  // namespace deckfetch::net
