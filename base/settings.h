// base/settings.h: the fixed values of one run, filled in by the entry.
#pragma once

#include <string>

namespace deckfetch::base {

// Bounds on every page fetch and download.
struct transfer_limits {
  long connect_seconds = 30;  // to make the connection
  long stall_seconds = 60;    // with less than one byte a second
  long max_redirects = 5;
};

// The pause after each download, to go easy on the site: 2 seconds of
// quiet, or 1 second after the download into a folder the run had to
// create (README.md promises both).
inline constexpr int pause_seconds_after_download = 2;
inline constexpr int pause_seconds_after_new_folder = 1;

struct run_settings {
  // Scheme and host of the template site, without a trailing slash.
  std::string site_address;
  // Where downloads are stored, ending with the platform's separator: the
  // entry sets store::download_folder (store/platform_names.h).
  std::string download_folder;
  transfer_limits limits;
};

}  // namespace deckfetch::base
