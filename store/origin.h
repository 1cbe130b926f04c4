// store/origin.h: the mark that says where a stored download came from, as
// browsers leave it, so that the system and the office suite treat the
// file as one from the internet (on Windows, Protected View and blocked
// macros).
#pragma once

#include <string>

namespace deckfetch::store {

// Marks the file at `path` with where it came from: the download `link`
// and the page `referrer` it was found on (store/origin.h). On Linux the
// extended attributes user.xdg.origin.url and user.xdg.referrer.url, as
// curl and wget write them; on Windows the stream Zone.Identifier, as
// browsers do. Both move with the file when it is named, so a temporary
// file marked before its sync has its mark once it has its name. A mark
// already there is left as it is. A mark that cannot be set, for whatever
// reason, is left off whole: the file is stored all the same.
void mark_origin(const std::string& path, const std::string& link, const std::string& referrer) noexcept;

// The text of the Windows stream "Zone.Identifier" for a file fetched from
// `link`, found on the page at `referrer`: the internet zone, both
// addresses, each line ended by "\r\n".
std::string zone_identifier(const std::string& link, const std::string& referrer);

}  // namespace deckfetch::store
