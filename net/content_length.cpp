/*
 * Reads and checks an HTTP answer's head. It covers the body's length from Content-Length and
 * Transfer-Encoding, header lines and their folded continuations, header values looked up by name,
 * and codings in Content-Encoding that the program cannot decode. Errors come back as the user's
 * messages built by base::message, with any quoted head text cut to 200 bytes by quotable.
 * body_length decides the body's framing: chunked transfer comes first, 204 and 304 carry no body,
 * and otherwise every Content-Length value must agree.
 */
#include "net/content_length.h"

#include "base/messages.h"

namespace deckfetch::net {

namespace {

// Only space and tab count as blanks around header values.
constexpr std::string_view blanks = " \t";

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Strips any run of trailing CR and LF, so both "\r\n" and a bare "\n" end a line.
std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

}  // namespace

// Only digits are accepted after trimming: no sign and no inner blanks. The check keeps
// length*10+digit within INT64_MAX, so "9223372036854775807" passes, while "9223372036854775808"
// is refused at its last digit, because 922337203685477580 exceeds (INT64_MAX-8)/10 =
// 922337203685477579.
std::optional<std::int64_t> content_length(std::string_view value) {
  value = trimmed(value);
  if (value.empty()) return std::nullopt;
  std::int64_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9' || length > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return length;
}

// Every value may itself list lengths separated by commas, and all of them must parse and be
// equal: "10, 10" gives 10, while "10, 12" or "10, x" give no length and a refusal quoting all
// values joined by ", ". With no values at all, bytes stays empty and no refusal is set.
announced_length length_announced(const std::vector<std::string>& values) {
  announced_length announced;
  std::string all;
  bool valid = true;
  for (const std::string& value : values) {
    all += (all.empty() ? "" : ", ") + std::string(trimmed(value));
    std::string_view rest = value;
    for (;;) {
      const size_t comma = rest.find(',');
      const std::optional<std::int64_t> one = content_length(rest.substr(0, comma));
      if (!one || (announced.bytes && *announced.bytes != *one)) valid = false;
      // The first valid length is kept even after an invalid one; a cleared valid flag drops it
      // below.
      if (one && !announced.bytes) announced.bytes = one;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (!valid) {
    announced.bytes.reset();
    announced.refusal = base::message("the answer's Content-Length \"%s\" is no length", quotable(all));
  }
  return announced;
}

announced_length body_length(long status, const std::vector<std::string>& values,
                             const std::optional<std::string>& transfer_encoding) {
  // Chunked, in any case and with blanks around it, frames the body itself, so Content-Length
  // values are not looked at.
  if (transfer_encoding) {
    if (lower_case(trimmed(*transfer_encoding)) == "chunked") return {};
    // Another coding would be undone by the client or stored as it came, and
    // one not ending in chunks ends only with the connection.
    return {std::nullopt, base::message("the answer's Transfer-Encoding \"%s\" is refused: only chunked is read",
                                        quotable(*transfer_encoding))};
  }
  // These statuses carry no body, whatever Content-Length says.
  if (status == 204 || status == 304) return {};
  return length_announced(values);
}

std::string folded_transfer_encoding(std::string_view value) {
  return base::message("the answer's Transfer-Encoding \"%s\" is refused: it is folded over more than one line",
                       quotable(value));
}

std::string remaining_to_read(std::int64_t bytes) {
  return base::message("transfer closed with %s bytes remaining to read", std::to_string(bytes));
}

std::string quotable(std::string_view text) {
  constexpr size_t most = 200;
  if (text.size() <= most) return std::string(text);
  // Moves the cut back past UTF-8 continuation bytes (10xxxxxx) so that it lands on the start of a
  // character. For a 3-byte character starting at byte 199, the cut falls at 199.
  size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

// Requires one or more token characters before the first colon, and no NUL, CR or LF in the rest
// once one line end is removed. A status line such as "HTTP/1.1 200 OK" has no colon and is
// refused.
bool is_header_field(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (const char c : line.substr(0, colon)) {
    const bool tchar = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!tchar) return false;
  }
  // The search starts at the colon, so only the value part is checked for these bytes.
  return line.find_first_of(std::string_view("\0\r\n", 3), colon) == std::string_view::npos;
}

// A line starting with a space or tab is a folded continuation of the field before it.
bool continues_field(std::string_view line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// Joins with a single space, dropping the field's line end and trailing blanks and the
// continuation's leading blanks: "X: a\r\n" with "  b\r\n" gives "X: a b".
std::string unfolded(std::string_view field, std::string_view line) {
  field = without_line_end(field);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  line = without_line_end(line);
  const size_t first = line.find_first_not_of(blanks);
  line.remove_prefix(first == std::string_view::npos ? line.size() : first);
  return std::string(field) + " " + std::string(line);
}

std::string no_header_field(std::string_view line) {
  return base::message("the answer's head holds a line that is no header field: \"%s\"",
                       quotable(without_line_end(line)));
}

std::string head_too_large() {
  return base::message("the answer's head is larger than %s bytes", std::to_string(largest_head));
}

std::string head_line_too_large() {
  return base::message("the answer's head is too large: one of its lines is longer than %s bytes",
                       std::to_string(longest_head_line));
}

// Returns the first coding, as written, that matches none of `decoded` ignoring case. Empty
// entries between commas are skipped, so "gzip, , br" yields "br" when br is not in the list.
std::optional<std::string> unknown_coding(std::string_view content_encoding, const std::vector<std::string>& decoded) {
  for (;;) {
    const size_t comma = content_encoding.find(',');
    const std::string coding(trimmed(content_encoding.substr(0, comma)));
    bool known = coding.empty();
    for (const std::string& name : decoded) known = known || lower_case(coding) == lower_case(name);
    if (!known) return coding;
    if (comma == std::string_view::npos) return std::nullopt;
    content_encoding.remove_prefix(comma + 1);
  }
}

std::string undecodable_coding(std::string_view coding) {
  return base::message("the page's Content-Encoding \"%s\" is none the program decodes", quotable(coding));
}

// `name` is given without its colon and must be followed directly by one, compared without regard
// to case; a line no longer than the name fails. "content-length:  42\r\n" for "Content-Length"
// gives "42".
std::optional<std::string_view> header_value(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(line[i]) != lower(name[i])) return std::nullopt;
  }
  line.remove_prefix(name.size() + 1);
  return trimmed(without_line_end(line));
}

}  // namespace deckfetch::net
