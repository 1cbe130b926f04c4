#include "site/fetch.h"

#include "site/gbk.h"
#include "net/http.h"

namespace deckfetch::site {

namespace {

size_t append_to_string(char* data, size_t size, size_t count, void* context) noexcept {
  try {
    static_cast<std::string*>(context)->append(data, size * count);
  } catch (...) {  // out of memory: stop the transfer, never unwind through libcurl
    return 0;
  }
  return size * count;
}

}  // namespace

std::string fetch_page(const std::string& address, const base::transfer_limits& limits) {
  std::string body;
  static const std::string out_of_memory = "out of memory for the page";
  const net::body_sink sink{append_to_string, &body, &out_of_memory};
  net::http_get(address, {std::string(browser_user_agent), false, {}, {}}, limits, sink, "fetching");
  return decode_gbk(body);
}

}  // namespace deckfetch::site
