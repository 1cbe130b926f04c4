#include "net/content_length.h"

namespace deckfetch::net {

std::optional<std::int64_t> content_length(std::string_view value) {
  const size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  value = value.substr(first, value.find_last_not_of(" \t") + 1 - first);
  std::int64_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9' || length > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return length;
}

}  // namespace deckfetch::net
