// store/completion_line.h: the console line that reports one stored download.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deckfetch::store {

// "['L1', 'L2'] <title>下载完毕" without its line end; in the links "'" and
// "\" are escaped and controls written as \xNN (base/visible.h), so they read
// back exactly; the title as found, or so written too with `visible_title`.
std::string completion_line(const std::vector<std::string>& links, std::string_view title, bool visible_title = false);

}  // namespace deckfetch::store
