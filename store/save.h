// store/save.h: downloading one link into the download folder, whole or not
// at all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "net/http.h"
#include "store/temporary_file.h"

namespace deckfetch::store {

// The most names save_download() tries for one download, and for its
// temporary file.
inline constexpr unsigned name_tries = 1000;

// A download saved: where, how many bytes, and whether a file with the same
// bytes was there already under that name.
struct saved_file {
  std::string path;
  std::int64_t bytes;
  bool was_there;
};

// Saves `link` whole, marked and synced (docs/design.md), in `folder` as the
// first file_name(`title`, `extension`, n ≤ `name_tries`) free or with the
// same bytes. Throws failure (a status outside 2xx too).
saved_file save_download(const std::string& link, const std::string& referrer, const std::string& folder,
                         std::string_view title, std::string_view extension, const net::transfer_limits& limits,
                         const std::string& progress_where = {});

// Whether the file open as `other` (open_for_reading()) holds the bytes of
// `t`, read through the handle this run holds. False when `other` is `t`
// itself, locked or not, or a file a run holds (held_by_a_run()).
bool same_bytes(temporary_file& t, std::FILE* other);

}  // namespace deckfetch::store
