// app/harvest.h: handling one listing page: its templates, their titles and
// their downloads.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "net/limits.h"

namespace deckfetch::app {

// Fetches the listing page at `address`, then each detail page it links, in
// page order (a reference listed twice is handled twice), and stores every
// download link found there (store/store.h) under the page's last title.
// Returns once the last download of the page is stored. A page without
// templates, or a template without downloads, is no error. `where` ("page
// 2/7") starts the progress line of each download, followed by the
// template's place on the page.
void get_url(const std::string& address, const base::run_settings& settings, const net::transfer_limits& limits,
             std::ostream& out, const std::string& where = {});

// The address of a detail page: the site address, "/" and `reference`,
// joined as they stand.
std::string detail_address(const std::string& site_address, std::string_view reference);

// The name for downloads of a detail page that has no title: the last path
// segment of `reference` without its extension, or "untitled".
std::string untitled_name(std::string_view reference);

}  // namespace deckfetch::app
