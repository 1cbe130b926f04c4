// store/completion_line.h: the console line that reports one stored download.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deckfetch::store {

// "['L1', 'L2'] <title>下载完毕", without the line end: all `links` of the
// detail page, each quoted, then `title` as found. In a link, "'" and "\"
// get a "\" before them and a control character (C0, DEL or C1) is written
// as \xNN (base/visible.h), so the list reads back to the links exactly.
// With `visible_title`, for a terminal, the title's control characters are
// written so too.
std::string completion_line(const std::vector<std::string>& links, std::string_view title,
                            bool visible_title = false);

}  // namespace deckfetch::store
