#include "net/http.h"

#include <cctype>

namespace deckfetch::net {

bool is_http_address(std::string_view address) {
  const auto starts = [&](std::string_view prefix) {
    if (address.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace deckfetch::net
