// Any links: the list in the completion line reads back to exactly those
// links, and the title stands after it as given.
//
// Input: the title, then each link, each piece ended by a NUL byte.
#include <cstdint>
#include <string>
#include <vector>

#include "store/completion_line.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the quoted list at the start of `line`; false when it is malformed.
bool read_list(const std::string& line, std::vector<std::string>* links, size_t* end) {
  size_t i = 0;
  if (line.compare(0, 1, "[") != 0) return false;
  ++i;
  while (i < line.size() && line[i] == '\'') {
    std::string link;
    for (++i;; ++i) {
      if (i >= line.size()) return false;
      if (line[i] == '\'') break;
      if (line[i] != '\\') {
        link += line[i];
        continue;
      }
      if (++i >= line.size()) return false;
      if (line[i] == '\'' || line[i] == '\\') {
        link += line[i];
      } else if (line[i] == 'x' && i + 2 < line.size() && hex_value(line[i + 1]) >= 0 && hex_value(line[i + 2]) >= 0) {
        const int value = hex_value(line[i + 1]) * 16 + hex_value(line[i + 2]);
        if (value >= 0x80) link += '\xc2';  // C1 controls stand for U+0080 to U+009F
        link += static_cast<char>(value);
        i += 2;
      } else {
        return false;
      }
    }
    links->push_back(link);
    ++i;
    if (line.compare(i, 2, ", ") == 0) i += 2;
  }
  if (line.compare(i, 1, "]") != 0) return false;
  *end = i + 1;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  const std::string title = pieces.front();
  const std::vector<std::string> links(pieces.begin() + 1, pieces.end());
  const std::string line = deckfetch::store::completion_line(links, title);

  std::vector<std::string> read;
  size_t end = 0;
  if (!read_list(line, &read, &end) || read != links) __builtin_trap();
  if (line.substr(end) != " <" + title + ">下载完毕") __builtin_trap();
  return 0;
}
