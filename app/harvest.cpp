/*
 * Harvests one listing page. It fetches the page, adds every detail link to record.templates, then
 * fetches each detail page in turn. Detail pages without a download link are skipped. For the
 * others, the downloads are named after the page's last title, or untitled_name when the page has
 * no title. Each link is passed to store_download together with the page's whole link list and a
 * progress label such as "page 2/7 · template 4/20".
 */
#include "app/harvest.h"

#include <algorithm>

#include "base/messages.h"
#include "site/fetch.h"
#include "site/rules.h"
#include "store/store.h"

namespace deckfetch::app {

std::string detail_address(const std::string& site_address, std::string_view reference) {
  return site_address + "/" + std::string(reference);
}

std::string untitled_name(std::string_view reference) {
  // When there is no '/', npos + 1 wraps to 0 and the whole reference is kept. For example,
  // "/ppt/123.html" gives "123.html".
  std::string_view segment = reference.substr(reference.find_last_of('/') + 1);
  // min keeps the whole segment when there is no '.' (npos). Only the last extension is cut, so
  // "a.b.html" gives "a.b".
  segment = segment.substr(0, std::min(segment.size(), segment.find_last_of('.')));
  return segment.empty() ? "untitled" : std::string(segment);
}

void get_url(const std::string& address, const run_settings& settings, const net::transfer_limits& limits,
             std::ostream& out, run_record& record, const std::string& where) {
  const auto references = site::find_all(site::detail_link_rule, site::fetch_page(address, limits));
  // Counted before any detail page is fetched, so templates without a download link are counted
  // too.
  record.templates += references.size();
  for (size_t i = 0; i < references.size(); ++i) {
    const std::string& reference = references[i];
    const std::string detail = detail_address(settings.site_address, reference);
    const std::string page = site::fetch_page(detail, limits);
    const auto links = site::find_all(site::download_link_rule, page);
    if (links.empty()) continue;
    const auto titles = site::find_all(site::title_rule, page);
    const std::string title = titles.empty() ? untitled_name(reference) : titles.back();
    // TRANSLATORS: after the page on the progress line: template 4 of 20.
    const std::string at = base::message("template %s/%s", std::to_string(i + 1), std::to_string(references.size()));
    // With no `where`, the label is just "template 4/20".
    const std::string template_where = (where.empty() ? "" : where + " · ") + at;
    for (const std::string& link : links)
      store::store_download(link, title, links, detail, limits, out, record.downloads, template_where);
  }
}

}  // namespace deckfetch::app
