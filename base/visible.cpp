/*
 * Escapes control characters in UTF-8 text as \xNN so a terminal prints them rather than acting on
 * them.
 */
#include "base/visible.h"

namespace deckfetch::base {

namespace {

void append_hex_escape(std::string& out, unsigned char c) {
  static const char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[c >> 4];
  out += digits[c & 0xF];
}

}  // namespace

void append_visible(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // At the last byte next is 0, so a lone C2 at the end is copied as it is.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c < 0x20 || c == 0x7F) {
      append_hex_escape(out, c);
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      append_hex_escape(out, next);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
}

std::string visible_controls(std::string_view text) {
  std::string out;
  append_visible(out, text);
  return out;
}

}  // namespace deckfetch::base
