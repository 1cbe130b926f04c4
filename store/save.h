// store/save.h: downloading one link into the download folder, whole or not
// at all.
#pragma once

#include <string>
#include <string_view>

#include "net/limits.h"

namespace deckfetch::store {

// The most names save_download() tries for one download.
inline constexpr unsigned name_tries = 1000;

// Saves `link` whole, marked and synced (docs/design.md), in `folder` as the
// first file_name(`title`, `extension`, n ≤ `name_tries`) free or with the
// same bytes; returns its path. Throws failure (a status outside 2xx too).
std::string save_download(const std::string& link, const std::string& referrer, const std::string& folder,
                          std::string_view title, std::string_view extension, const net::transfer_limits& limits,
                          const std::string& progress_where = {});

}  // namespace deckfetch::store
