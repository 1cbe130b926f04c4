// store/save.h: downloading one link into the download folder, whole or not
// at all.
#pragma once

#include <string>
#include <string_view>

#include "base/settings.h"

namespace deckfetch::store {

// The most names save_download() tries for one download.
inline constexpr unsigned name_tries = 1000;

// Downloads `link` byte for byte into `folder` (which exists and ends with
// "/") under file_name(`title`, `extension`) (store/names.h), and returns
// the path that holds it. The body is streamed into a hidden temporary file
// ".deckfetch-….part", held by this run alone (store/temporary_file.h), that is
// marked as fetched from `link`, found on the page at `referrer`, where the
// file system lets it be (mark_origin()), synced to the disk, and named
// only once complete, the folder synced after; it is removed when anything
// fails before it has its name: no final name ever holds part of a file,
// and what this returns survives a power cut. Should the folder's sync
// fail, the file stays under its name, whole and marked, and this throws.
// A final name already taken by the same bytes stands for this download
// (and gets a mark it lacks, and is synced with its folder); one taken by
// other bytes, or one that leads to the temporary file itself or another
// run's, is left alone and the next free name "title (2).ext", … is used,
// up to "title (`name_tries`).ext"; when all are taken this throws.
// An error status (400 or more) fails the download. A terminal shows its
// progress, after `progress_where` (net/progress.h). Throws failure naming
// the link, or the file being stored and the folder.
std::string save_download(const std::string& link, const std::string& referrer, const std::string& folder,
                          std::string_view title, std::string_view extension,
                          const base::transfer_limits& limits, const std::string& progress_where = {});

}  // namespace deckfetch::store
