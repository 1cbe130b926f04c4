// net/content_length.h: the length a response announces for its body.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace deckfetch::net {

// The length a Content-Length header's `value` gives: decimal digits with
// blanks around them, read in 64 bits in every build. Empty (the length is
// unknown) for anything else or past INT64_MAX.
std::optional<std::int64_t> content_length(std::string_view value);

}  // namespace deckfetch::net
