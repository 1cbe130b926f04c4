#include "net/request_proxy.h"

#include <memory>

#include "base/utf16-win32.h"
#include "net/proxy-winhttp.h"

namespace deckfetch::net {

namespace {

// `which` part of `url`, empty when it has none.
std::string part_of(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  std::string value;
  if (curl_url_get(url, which, &text, flags) == CURLUE_OK && text) value = text;
  curl_free(text);
  return value;
}

}  // namespace

void set_request_proxy(CURL* curl, const std::string& address, const transfer_limits& limits) {
  curl_proxy proxy;
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  if (url && curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
    const std::wstring scheme = base::widen(part_of(url.get(), CURLUPART_SCHEME));
    std::wstring host = base::widen(part_of(url.get(), CURLUPART_HOST));
    const std::wstring port = base::widen(part_of(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT));
    const std::wstring origin = scheme + L"://" + host + L":" + port;
    if (host.size() >= 2 && host.front() == L'[' && host.back() == L']') host = host.substr(1, host.size() - 2);
    proxy = route_for(base::widen(address), scheme, host, origin, limits);
  }
  // An empty proxy is a direct connection and an empty list bypasses nothing,
  // whatever the environment says.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
}

}  // namespace deckfetch::net
