// app/harvest.h: handling one listing page: its templates, their titles and
// their downloads.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "net/http.h"
#include "store/store.h"

namespace deckfetch::app {

// The run's one setting.
struct run_settings {
  // Scheme and host of the template site, without a trailing slash; the
  // entry sets it from the build's SITE_ADDRESS.
  std::string site_address;
};

// What the run has done so far, for the line that ends it (app/ending.h).
struct run_record {
  store::download_tally downloads;
  std::uint64_t templates = 0;  // detail links found on the listing pages
  long first_page_status = 0;  // what listing page 1 answered; 0 before it did
};

// Fetches the listing page at `address` and each detail page it links, in
// order (twice if listed twice), storing every download under the detail
// page's last title (store/store.h) and counting it in `record`; `where`
// ("page 2/7") leads each progress line.
void get_url(const std::string& address, const run_settings& settings, const net::transfer_limits& limits,
             std::ostream& out, run_record& record, const std::string& where = {});

// The address of a detail page: the site address, "/" and `reference`,
// joined as they stand.
std::string detail_address(const std::string& site_address, std::string_view reference);

// The name for downloads of a detail page that has no title: the last path
// segment of `reference` without its extension, or "untitled".
std::string untitled_name(std::string_view reference);

}  // namespace deckfetch::app
