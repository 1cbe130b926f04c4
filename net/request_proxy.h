// net/request_proxy.h: the proxy one request goes through, as the platform
// chooses it.
#pragma once

#include <string>

#include <curl/curl.h>

#include "net/http.h"

namespace deckfetch::net {

// Tells `curl` the proxy of its request for `address`. On Windows it is the
// one the user's settings choose (net/proxy-winhttp.h), or none, told for
// every request, so that libcurl's own reading of the environment never
// decides; elsewhere libcurl reads http_proxy, https_proxy and no_proxy itself.
void set_request_proxy(CURL* curl, const std::string& address, const transfer_limits& limits);

}  // namespace deckfetch::net
