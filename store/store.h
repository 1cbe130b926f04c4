// store/store.h: storing one download link of a template, with its
// completion line and the pause after it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "net/limits.h"

namespace deckfetch::store {

// Saves `link` (found on `referrer`) into download_folder, made and synced if
// missing, then writes its completion line with `links` and pauses. Throws
// before anything is written when extension_of(`link`) does or `link` is not http(s).
void store_download(const std::string& link, const std::string& title, const std::vector<std::string>& links,
                    const std::string& referrer, const net::transfer_limits& limits, std::ostream& out,
                    const std::string& progress_where = {});

}  // namespace deckfetch::store
