// net/status.h: what a final status means to a download, which takes the
// file itself and nothing else.
#pragma once

#include <string>

namespace deckfetch::net {

// Whether a download fails on a final `status`: anything but 200 and 203
// (204 and 205 carry no file, 206 a part of one).
bool is_refused_status(long status);

// Why it fails: "The requested URL returned error: <status>".
std::string refused_status(long status);

}  // namespace deckfetch::net
