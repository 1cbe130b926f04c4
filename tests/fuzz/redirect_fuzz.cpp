// Any Location against any page address: resolving never fails, keeps the
// page's scheme unless the Location names its own, and leaves no "." or
// ".." segment in the path (unless the page's own path had one, which an
// empty Location keeps, as RFC 3986 says).
//
// Input: the page's path, a NUL byte, then the Location.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/redirect.h"

using namespace deckfetch;

namespace {

bool has_dot_segment(std::string_view path) {
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (start > 0 && (segment == "." || segment == "..")) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  if (split == std::string::npos) return 0;
  const std::string base = "http://h.example/" + input.substr(0, split);
  const std::string location = input.substr(split + 1);
  if (base.find_first_of("?#") != std::string::npos || has_dot_segment(base.substr(16))) return 0;

  const std::string target = net::resolve_location(base, location);
  const size_t colon = location.find(':');
  const bool own_scheme = colon != std::string::npos && colon < location.find_first_of("/?#") &&
                          target.compare(0, colon + 1, location, 0, colon + 1) == 0;
  if (!own_scheme && target.compare(0, 5, "http:") != 0) __builtin_trap();
  // The path: after the scheme and authority, before the query.
  std::string_view rest(target);
  rest.remove_prefix(std::min(rest.size(), rest.find(':') + 1));
  if (rest.substr(0, 2) == "//") rest.remove_prefix(std::min(rest.size(), rest.find_first_of("/?", 2)));
  rest = rest.substr(0, rest.find('?'));
  if (has_dot_segment(rest)) __builtin_trap();
  return 0;
}
