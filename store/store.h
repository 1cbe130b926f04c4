// store/store.h: storing one download link of a template, with its
// completion line and the pause after it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/settings.h"

namespace deckfetch::store {

// Stores the download at `link`, found on the page at `referrer`, in the
// download folder under `title` and the extension of `link`
// (store/names.h, store/save.h), marked with where it came from, writes its
// completion line with all of `links` to `out`, and pauses: 1 second when
// this call had to create the folder (with its parents), 2 seconds when it
// was there. On a terminal the title's control characters show escaped in
// the line, and the progress line starts with `progress_where`. Throws
// failure, before anything is written, for a link with no extension or one
// that is not an http or https address.
void store_download(const std::string& link, const std::string& title,
                    const std::vector<std::string>& links, const std::string& referrer,
                    const base::run_settings& settings, std::ostream& out,
                    const std::string& progress_where = {});

}  // namespace deckfetch::store
