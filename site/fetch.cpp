#include "site/fetch.h"

#include "base/messages.h"
#include "net/http.h"
#include "site/gbk.h"

namespace deckfetch::site {

namespace {

static_assert(page_limit_bytes == 64 * 1024 * 1024, "the failure's words below name the limit");

struct page_sink {
  std::string body;
  std::string error;
};

size_t append_to_page(char* data, size_t size, size_t count, void* context) noexcept {
  auto* page = static_cast<page_sink*>(context);
  if (size * count > page_limit_bytes - page->body.size()) {
    page->error = base::translation("page larger than 64 MiB");
    return 0;
  }
  try {
    page->body.append(data, size * count);
  } catch (...) {  // out of memory: stop the transfer, never unwind through libcurl
    page->error = base::translation("out of memory for the page");
    return 0;
  }
  return size * count;
}

}  // namespace

std::string fetch_page(const std::string& address, const net::transfer_limits& limits) {
  return fetch_answered_page(address, limits).text;
}

answered_page fetch_answered_page(const std::string& address, const net::transfer_limits& limits) {
  page_sink page;
  page.error.reserve(256);  // so that the words of a failure need no memory
  const net::body_sink sink{append_to_page, &page, &page.error};
  // TRANSLATORS: stands before a page's address in a failure.
  const long status =
      net::http_get(address, {std::string(browser_user_agent), false, {}, {}}, limits, sink, base::message("fetching"));
  return {decode_gbk(page.body), status};
}

}  // namespace deckfetch::site
