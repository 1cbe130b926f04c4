// site/fetch.h: reading one page of the template site.
#pragma once

#include <string>
#include <string_view>

#include "base/settings.h"

namespace deckfetch::site {

// Sent as the user-agent of page fetches; downloads send none of their own.
inline constexpr std::string_view browser_user_agent =
    "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/63.0.3239.132 Safari/537.36";

// The body at `address`, decoded from GBK into UTF-8 whatever the response
// declares, and whatever its status: an error page is a page like any
// other. `address` goes out as given, doubled slashes included. Throws
// failure when the fetch fails (net/http.h), or when the body grows past
// `page_limit_bytes`: a page is a few hundred kilobytes, and one without end
// must not take all memory.
std::string fetch_page(const std::string& address, const base::transfer_limits& limits);

inline constexpr size_t page_limit_bytes = 64 * 1024 * 1024;

}  // namespace deckfetch::site
