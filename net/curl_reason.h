// net/curl_reason.h: why a libcurl transfer failed, in the user's language.
#pragma once

#include <curl/curl.h>

#include <string>

namespace deckfetch::net {

// `libcurl_text`, libcurl's words for the failure `code`, in the run's
// language: for the failures users meet (a name not resolved, no
// connection, a time-out, TLS, a transfer cut short or an empty answer),
// the catalogue's words with the names and numbers libcurl gave. The text
// as it stands for any other code, for words of another libcurl version,
// and wherever the catalogue has no translation (in English, always).
std::string curl_reason(CURLcode code, const std::string& libcurl_text);

}  // namespace deckfetch::net
