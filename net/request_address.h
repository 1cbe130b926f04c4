// net/request_address.h: the form in which an address goes out on the wire.
#pragma once

#include <string>
#include <string_view>

namespace deckfetch::net {

// `address` with what follows its scheme and host percent-encoded where a
// request line cannot hold it (blanks, controls, non-ASCII bytes, a "%" not
// before two hex digits); an empty path before a query becomes "/".
std::string request_address(std::string_view address);

}  // namespace deckfetch::net
