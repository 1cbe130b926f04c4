// site/fetch.h: reading one page of the template site.
#pragma once

#include <string>
#include <string_view>

#include "net/http.h"

namespace deckfetch::site {

// Sent as the user-agent of page fetches; downloads send none of their own.
inline constexpr std::string_view browser_user_agent =
    "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/63.0.3239.132 Safari/537.36";

// The body at `address` (sent as net/request_address.h encodes it, doubled
// slashes kept), decoded from GBK into UTF-8 whatever its status or declared
// charset. Throws failure when the fetch fails or passes `page_limit_bytes`.
std::string fetch_page(const std::string& address, const net::transfer_limits& limits);

// A page as fetch_page() reads it, with the status it was answered with.
struct answered_page {
  std::string text;
  long status;
};
answered_page fetch_answered_page(const std::string& address, const net::transfer_limits& limits);

// A page is a few hundred kilobytes; one without end must not take all memory.
inline constexpr size_t page_limit_bytes = 64 * 1024 * 1024;

}  // namespace deckfetch::site
