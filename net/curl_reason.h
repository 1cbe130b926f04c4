// net/curl_reason.h: why a libcurl transfer failed, in the user's language.
#pragma once

#include <string>

#include <curl/curl.h>

namespace deckfetch::net {

// `libcurl_text`, libcurl's words for `code`, in the catalogue's words when
// its table has a row for `code` that the text matches; as it stands
// otherwise (docs/design.md, "Messages in the user's language"). A failed
// connection with its system error `os_error` (CURLINFO_OS_ERRNO) reads as that error,
// but for a time-out (net/socket_error.h).
std::string curl_reason(CURLcode code, const std::string& libcurl_text, long os_error = 0);

}  // namespace deckfetch::net
