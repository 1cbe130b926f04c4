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

// The pause after each download, which keeps the run to the pace of one
// reader at a browser so that the site has no cause to turn it away. The
// first download of a run that had to make the folder waits less: making it
// already took its moment.
inline constexpr int pause_seconds_after_download = 2;
inline constexpr int pause_seconds_after_new_folder = 1;

struct run_settings {
  // Scheme and host of the template site, without a trailing slash.
  std::string site_address;
  // Where downloads are stored; ends with a slash.
  std::string download_folder = "/newnew/";
  transfer_limits limits;
};

}  // namespace deckfetch::base
