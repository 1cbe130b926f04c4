// app/crawl.h: the crawl driver: ask for a category, then walk its listing
// pages in order, harvesting each.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "app/catalogue.h"
#include "app/harvest.h"
#include "net/http.h"

namespace deckfetch::app {

// Writes the menu, reads the answer from `in`, sweeps leftovers, then per
// listing page writes its address, harvests it (app/harvest.h) and writes the
// page count, keeping `record` up to date. Throws at the first failure; a bad
// answer before any fetch.
// NOLINTNEXTLINE(bugprone-exception-escape): not the program's entry
void main(const run_settings& settings, std::istream& in, std::ostream& out, run_record& record);

// The address of listing page `p` of `category`; the slug is followed by
// two slashes, as the site's page bar writes it.
std::string listing_address(const std::string& site_address, const Category& category, std::uint64_t p);

// How many listing pages a category has.
struct page_count {
  bool none;  // zero or negative: no page is walked
  std::uint64_t last;  // the last page otherwise (saturated)
  std::string text;  // the count as written on its line
  long status;  // what page 1 was answered with
};

// The page count of a listing, read from its page 1 at `address` whatever
// its status: the last capture of the last-page rule read as a whole number,
// or 1 when there is none. Throws failure when that capture is no whole number.
page_count page(const std::string& address, const net::transfer_limits& limits);

}  // namespace deckfetch::app
