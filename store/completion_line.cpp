#include "store/completion_line.h"

namespace deckfetch::store {

namespace {

void append_hex_escape(std::string& out, unsigned char c) {
  static const char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[c >> 4];
  out += digits[c & 0xF];
}

void append_quoted(std::string& out, std::string_view link) {
  out += '\'';
  for (size_t i = 0; i < link.size(); ++i) {
    const auto c = static_cast<unsigned char>(link[i]);
    const auto next = i + 1 < link.size() ? static_cast<unsigned char>(link[i + 1]) : 0;
    if (c == '\'' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      append_hex_escape(out, c);
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
      append_hex_escape(out, next);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '\'';
}

}  // namespace

std::string completion_line(const std::vector<std::string>& links, std::string_view title) {
  std::string line = "[";
  for (size_t i = 0; i < links.size(); ++i) {
    if (i > 0) line += ", ";
    append_quoted(line, links[i]);
  }
  line += "] <";
  line += title;
  line += ">下载完毕";
  return line;
}

}  // namespace deckfetch::store
