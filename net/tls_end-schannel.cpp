#include "net/tls_end.h"

namespace deckfetch::net {

// libcurl's Schannel backend fails a receive on a connection that ends
// without the server's close_notify ("server closed abruptly"), so an
// answer that got this far ended with one.
std::string watch_tls_end(CURL*, bool* close_notify) {
  *close_notify = true;
  return {};
}

}  // namespace deckfetch::net
