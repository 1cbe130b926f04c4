/*
 * Percent-encodes whatever follows an address's scheme and host, byte by byte, so that a request
 * line can carry it, and writes "/" before a query or fragment that follows the host directly.
 * Without "://" the whole address counts as path.
 */
#include "net/request_address.h"

#include <cctype>

namespace deckfetch::net {

namespace {

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string request_address(std::string_view address) {
  size_t path = 0;
  if (const size_t scheme = address.find("://"); scheme != std::string_view::npos) {
    path = address.find_first_of("/?#", scheme + 3);
    if (path == std::string_view::npos) return std::string(address);
  }
  std::string out(address.substr(0, path));
  // An empty path is "/" (RFC 3986, 6.2.3); written out, no client takes a
  // query for part of the host.
  if (path > 0 && address[path] != '/') out += '/';
  static const char digits[] = "0123456789ABCDEF";
  for (size_t i = path; i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    const bool stray_percent =
        c == '%' && !(i + 2 < address.size() && is_hex(address[i + 1]) && is_hex(address[i + 2]));
    // A "%" before two hex digits is already an escape and stays; any byte outside 0x21 to 0x7E
    // becomes "%" and two uppercase hex digits, so a blank, 0x20, becomes "%20".
    if (c <= 0x20 || c >= 0x7F || stray_percent) {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace deckfetch::net
