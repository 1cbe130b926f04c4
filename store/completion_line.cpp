/*
 * Builds the one-line report of a finished download: each link quoted and escaped, then the title
 * in angle brackets.
 */
#include "store/completion_line.h"

#include "base/visible.h"

namespace deckfetch::store {

namespace {

// Copies the runs between quotes and backslashes through append_visible and puts a backslash
// before each of those two bytes, so a'b becomes 'a\'b'.
void append_quoted(std::string& out, std::string_view link) {
  out += '\'';
  size_t from = 0;
  for (size_t i = 0; i < link.size(); ++i) {
    if (link[i] != '\'' && link[i] != '\\') continue;
    base::append_visible(out, link.substr(from, i - from));
    out += '\\';
    out += link[i];
    from = i + 1;
  }
  base::append_visible(out, link.substr(from));
  out += '\'';
}

}  // namespace

std::string completion_line(const std::vector<std::string>& links, std::string_view title, bool visible_title) {
  std::string line = "[";
  for (size_t i = 0; i < links.size(); ++i) {
    if (i > 0) line += ", ";
    append_quoted(line, links[i]);
  }
  line += "] <";
  if (visible_title)
    base::append_visible(line, title);
  else
    line += title;
  line += ">下载完毕";
  return line;
}

}  // namespace deckfetch::store
