// net/http_address.h: whether an address is one the HTTP client fetches.
#pragma once

#include <string_view>

namespace deckfetch::net {

// Whether `address` starts with "http://" or "https://", in any case.
bool is_http_address(std::string_view address);

}  // namespace deckfetch::net
