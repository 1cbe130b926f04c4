// net/content_length.h: how a response frames its body, the length it
// announces and the header lines that say so, alike in both HTTP clients.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deckfetch::net {

// The length a Content-Length header's `value` gives: decimal digits with
// blanks around them, read in 64 bits in every build. Empty (the length is
// unknown) for anything else or past INT64_MAX.
std::optional<std::int64_t> content_length(std::string_view value);

// What the Content-Length headers of one response, their `values` in order,
// announce: no length when there are none; the length when every value is a
// comma list of one and the same content_length(); else `refusal`, the
// reason, naming the header and its values.
struct announced_length {
  std::optional<std::int64_t> bytes;
  std::string refusal;
};
announced_length length_announced(const std::vector<std::string>& values);

// The length a final response with `status` frames its body by, from its
// Content-Length `values` and its `transfer_encoding`: none beside a
// Transfer-Encoding (refused when the request is a `download`) or for a
// status without a body (204, 304); else length_announced().
announced_length body_length(long status, const std::vector<std::string>& values,
                             const std::optional<std::string>& transfer_encoding, bool download);

// Why a body that ended `bytes` short of its length fails:
// "transfer closed with <bytes> bytes remaining to read".
std::string remaining_to_read(std::int64_t bytes);

// `text` as a refusal line quotes it: whole up to 200 bytes, else as much
// of it as fits in 200 bytes without splitting a UTF-8 character, and "…".
std::string quotable(std::string_view text);

// Whether `line`, a line of a response's head after its status line (with or
// without its line end), is a header field: a name of token characters, a
// colon, and a value without NUL, CR or LF. A folded line is none.
bool is_header_field(std::string_view line);

// Why a head holding `line`, no header field, fails: "the answer's head holds
// a line that is no header field: "<line>"".
std::string no_header_field(std::string_view line);

// The most bytes a response's head may take, as libcurl takes it, and why a
// larger one fails: "the answer's head is larger than 307200 bytes".
constexpr std::int64_t largest_head = 300 * 1024;
std::string head_too_large();

// The value of the header line `line` (one line of a response's head, with
// or without its line end) when it is a header named `name` (any case),
// without the blanks around it; empty for any other line.
std::optional<std::string_view> header_value(std::string_view line, std::string_view name);

}  // namespace deckfetch::net
