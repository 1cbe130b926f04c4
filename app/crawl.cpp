/*
 * Drives one run: the menu and the user's answer pick a catalogue entry, page 1 of that entry's
 * listing is fetched to read the page count, and each listing page from 1 to that count is then
 * handed to get_url in order. The count stays as the site wrote it; it labels the progress and is
 * echoed after each page. Page 1's status goes into the record once the count is read. Leftovers
 * are swept only when there is a page to walk.
 */
#include "app/crawl.h"

#include "app/harvest.h"
#include "app/menu.h"
#include "app/whole_number.h"
#include "base/console.h"
#include "base/failure.h"
#include "base/messages.h"
#include "site/fetch.h"
#include "site/rules.h"
#include "store/leftovers.h"
#include "store/names.h"

namespace deckfetch::app {

// For example, slug "jianjie" in section "moban" at page 3 gives
// "<site>/moban/jianjie//ppt_jianjie_3.html".
std::string listing_address(const std::string& site_address, const Category& category, std::uint64_t p) {
  std::string slug(category.slug);
  return site_address + "/" + std::string(category.section) + "/" + slug + "//ppt_" + slug + "_" + std::to_string(p) +
         ".html";
}

page_count page(const std::string& address, const net::transfer_limits& limits) {
  const site::answered_page first = site::fetch_answered_page(address, limits);
  const auto captures = site::find_all(site::last_page_rule, first.text);
  // A page 1 without any last-page capture counts as one page, and that page is walked.
  if (captures.empty()) return {false, 1, "1", first.status};
  const auto n = read_whole_number(captures.back());
  if (!n) throw base::failure(base::message("page count \"%s\" on %s is not a whole number", captures.back(), address));
  // For a capture "-3", none is true and last is 0, while text keeps "-3" as the site wrote it.
  const bool none = n->negative || n->digits == "0";
  return {none, none ? 0 : saturated_value(*n), (n->negative ? "-" : "") + n->digits, first.status};
}

// clang-tidy takes any function named main for the program's entry, which must not throw.
// NOLINTNEXTLINE(bugprone-exception-escape)
void main(const run_settings& settings, std::istream& in, std::ostream& out, run_record& record) {
  const net::transfer_limits limits;
  base::write_output(out, menu_text());
  const Category& category = choose_category(read_answer(in));
  const page_count maxpage = page(listing_address(settings.site_address, category, 1), limits);
  record.first_page_status = maxpage.status;
  if (maxpage.none) return;
  // Sweeping follows the count, so a listing with no pages leaves the folder as it was.
  store::remove_leftovers(store::download_folder);
  for (std::uint64_t p = 1; p <= maxpage.last; ++p) {
    const std::string address = listing_address(settings.site_address, category, p);
    base::write_output(out, address + base::line_end);
    // TRANSLATORS: where the run is, on the progress line: page 2 of 7.
    get_url(address, settings, limits, out, record, base::message("page %s/%s", std::to_string(p), maxpage.text));
    base::write_output(out, maxpage.text + base::line_end);
    // At UINT64_MAX, ++p would wrap to 0 and the loop would never end, so it leaves after that
    // page.
    if (p == UINT64_MAX) break;
  }
}

}  // namespace deckfetch::app
