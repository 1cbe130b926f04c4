// net/request_address.h: the form in which an address goes out on the wire.
#pragma once

#include <string>
#include <string_view>

namespace deckfetch::net {

// `address` with every byte that cannot stand in a request line unchanged
// percent-encoded: blanks and other control characters, bytes of non-ASCII
// characters (so UTF-8 text becomes its %XX bytes), and a "%" not followed by
// two hex digits. Valid %XX escapes, doubled slashes and everything else stay
// as they are. The scheme and host (with its port) are left alone; all
// after them is encoded, a query or fragment that directly follows the host
// included, and before such a query the empty path is written as "/".
std::string request_address(std::string_view address);

}  // namespace deckfetch::net
