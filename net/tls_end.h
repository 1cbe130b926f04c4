// net/tls_end.h: how an https body that no length frames is told whole: by
// the server's close_notify before the connection ends, which a cut
// connection lacks.
#pragma once

#include <string>

#include <curl/curl.h>

namespace deckfetch::net {

// Sets up the libcurl easy handle `curl` so that `*close_notify` becomes
// true once the server's close_notify is read on its TLS connection, and a
// connection's end without it fails where the TLS library tells. Returns
// why this libcurl's TLS cannot say, empty when it can.
std::string watch_tls_end(CURL* curl, bool* close_notify);

}  // namespace deckfetch::net
