// site/rules.h: the extraction rules, and the one operation that applies them.
//
// A rule is a pattern in a small notation: "." is any one character but a
// line feed, ".*?" is the shortest run of such characters that lets the rest
// of the rule match, "(" and ")" enclose the one captured part, and every
// other character stands for itself. "*" and "?" stand nowhere else, and a
// rule holds no line feed, so no match spans two lines.
//
// Backtracking engines go quadratic or overflow their stack on long lines
// full of rule openings, so the rules get a matcher of their own that is
// linear in the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deckfetch::site {

// Every capture of `rule` in the UTF-8 `text`, in order, matches never
// overlapping (leftmost first, lazy runs settled left to right); empty when
// none. Throws failure when `rule` is outside the notation or has not one capture.
std::vector<std::string> find_all(std::string_view rule, std::string_view text);

// The last-page link of a listing's page bar; captures the page count, or
// more when an earlier link of the same line opens the same way.
inline constexpr std::string_view last_page_rule = "<a href='ppt_.*?_(.*?).html'>末页</a>";
// A template on a listing page; captures its detail reference.
inline constexpr std::string_view detail_link_rule = "<h2><a href=\"(.*?)\" target=\"_blank\">.*?</a></h2>";
// A download on a detail page; captures the download link.
inline constexpr std::string_view download_link_rule =
    "<a href=\"(.*?)\" target=\"_blank\"> 第一PPT素材下载（网通电信双线） </a>";
// A heading on a detail page; the last capture is the template's title.
inline constexpr std::string_view title_rule = "<h1>(.*?)</h1>";

}  // namespace deckfetch::site
