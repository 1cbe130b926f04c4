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
// Content-Length `values` and its `transfer_encoding`: none in chunks
// ("chunked" alone; any other Transfer-Encoding is refused) or for a status
// without a body (204, 304); else length_announced().
announced_length body_length(long status, const std::vector<std::string>& values,
                             const std::optional<std::string>& transfer_encoding);

// Why an answer whose Transfer-Encoding, `value` as unfolded(), continues
// on a folded line fails: libcurl frames the body by the first line alone.
// "the answer's Transfer-Encoding "<value>" is refused: it is folded over
// more than one line".
std::string folded_transfer_encoding(std::string_view value);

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

// Whether `line`, a line of a head after its status line, continues the
// field before it (obs-fold): it starts with a blank (SP or HTAB).
bool continues_field(std::string_view line);

// `field` with its continuation `line` joined on as HTTP asks a client to
// read an obs-fold: the line end and the blanks around it become one SP.
// Both lose their line ends.
std::string unfolded(std::string_view field, std::string_view line);

// Why a head holding `line`, no header field, fails: "the answer's head holds
// a line that is no header field: "<line>"".
std::string no_header_field(std::string_view line);

// The most bytes a response's head may take, as libcurl takes it, and why a
// larger one fails: "the answer's head is larger than 307200 bytes".
constexpr std::int64_t largest_head = 300 * 1024;
std::string head_too_large();

// The longest line libcurl reads in a head, and why a longer one fails:
// "the answer's head is too large: one of its lines is longer than 102400 bytes".
constexpr std::int64_t longest_head_line = 100 * 1024;
std::string head_line_too_large();

// The first coding named in `content_encoding` (Content-Encoding values
// joined by ", ") that is none of `decoded`, in any case; empty when all are.
std::optional<std::string> unknown_coding(std::string_view content_encoding, const std::vector<std::string>& decoded);

// Why a page in `coding` fails: "the page's Content-Encoding "<coding>" is
// none the program decodes".
std::string undecodable_coding(std::string_view coding);

// The value of the header line `line` (one line of a response's head, with
// or without its line end) when it is a header named `name` (any case),
// without the blanks around it; empty for any other line.
std::optional<std::string_view> header_value(std::string_view line, std::string_view name);

}  // namespace deckfetch::net
