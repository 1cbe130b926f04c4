// net/redirect.h: following a redirect: which statuses are followed, and
// where a Location leads.
#pragma once

#include <string>
#include <string_view>

namespace deckfetch::net {

// Whether a response with `status` is a redirect to follow (301, 302, 303,
// 307 and 308), provided it names a Location.
bool is_followed_redirect(long status);

// The address the Location `reference` names, resolved against `base` by
// RFC 3986, section 5.2 ("//host/x", "/x", "x", "../x", "?q"), its "." and
// ".." segments removed and its fragment dropped.
std::string resolve_location(std::string_view base, std::string_view reference);

// `location` resolved against `current`. Throws failure "`failing`: too many
// redirects: …" when `followed` reached `max_redirects`, and "`failing`:
// redirect to another scheme: …" when it leads to no http or https address.
std::string next_hop(const std::string& current, const std::string& location, long followed, long max_redirects,
                     const std::string& failing);

}  // namespace deckfetch::net
