// site/gbk.h: turning the site's GBK page bodies into UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace deckfetch::site {

// `bytes` decoded as GBK (code page 936) into UTF-8. Byte sequences that are
// not valid GBK become U+FFFD each; never fails on content. The result is
// at most three bytes per byte of `bytes`.
std::string decode_gbk(std::string_view bytes);

}  // namespace deckfetch::site
