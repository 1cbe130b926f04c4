// store/store.h: storing one download link of a template, with its
// completion line and the pause after it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "net/http.h"

namespace deckfetch::store {

// What a run's downloads came to so far, for the line that ends it.
struct download_tally {
  std::uint64_t files = 0;  // stored by this run
  std::int64_t bytes = 0;
  std::uint64_t files_there = 0;  // found stored already, the same bytes
  std::string unfinished;  // the name the download under way is stored as, or empty
};

// Saves `link` (found on `referrer`) into download_folder, made and synced if
// missing, counts it in `tally`, then writes its completion line with `links`
// and pauses. Throws before anything is written when extension_of(`link`)
// does or `link` is not http(s).
void store_download(const std::string& link, const std::string& title, const std::vector<std::string>& links,
                    const std::string& referrer, const net::transfer_limits& limits, std::ostream& out,
                    download_tally& tally, const std::string& progress_where = {});

}  // namespace deckfetch::store
