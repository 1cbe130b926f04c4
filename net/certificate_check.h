// net/certificate_check.h: the server's certificate, checked by the program
// itself where the TLS library it runs on may not check it.
#pragma once

#include <string>

#include <curl/curl.h>

namespace deckfetch::net {

// Why the TLS peer of `curl`'s connection for `address` is not to be trusted,
// in the user's words; empty when it is, or when `address` is no https one.
// Called once the connection is made, before the request goes out. On Windows
// the connection must be TLS 1.2 or later, and the system's chain engine checks
// the chain, the dates and the host name (Wine's Schannel checks none of them);
// elsewhere libcurl's own check stands.
std::string certificate_refusal(CURL* curl, const std::string& address);

}  // namespace deckfetch::net
