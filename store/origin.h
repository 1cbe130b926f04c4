// store/origin.h: the mark that says where a stored download came from, as
// browsers leave it, so that the system and the office suite treat the
// file as one from the internet (on Windows, Protected View and blocked
// macros).
#pragma once

#include <cstdio>
#include <string>

namespace deckfetch::store {

// Marks the file open as `file` as fetched from `link`, found on the page
// `referrer`: on Linux through `file`; on Windows through `path`, its name,
// which its holder keeps from being moved (docs/design.md). A mark there
// already stays; one that cannot be set whole is left off, never a failure.
void mark_origin(std::FILE* file, const std::string& path, const std::string& link,
                 const std::string& referrer) noexcept;

// The text of the Windows stream "Zone.Identifier" for a file fetched from
// `link`, found on the page at `referrer`: the internet zone, both
// addresses, each line ended by "\r\n".
std::string zone_identifier(const std::string& link, const std::string& referrer);

}  // namespace deckfetch::store
