// net/content_length.h: the length a response announces for its body.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace deckfetch::net {

// The value of a Content-Length header, `value` as sent: decimal digits, with
// blanks around them, read in 64 bits in every build (a download may pass 4
// GiB). Empty when it is anything else or larger than INT64_MAX: the length
// is unknown then.
std::optional<std::int64_t> content_length(std::string_view value);

}  // namespace deckfetch::net
