// net/proxy-winhttp.h: the proxy a request goes through on Windows, chosen
// as browsers choose it.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <optional>
#include <string>

#include "base/settings.h"

namespace deckfetch::net {

// How WinHTTP is to reach a server: WinHttpOpen's access type, and for
// WINHTTP_ACCESS_TYPE_NAMED_PROXY the proxy and the addresses that skip it,
// in WinHTTP's form ("host:port", or "http=host:port;https=…"; "<local>;*.x").
struct proxy_route {
  DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY;
  std::wstring proxy, bypass;
};

// The user's own proxy settings, kept by Internet Options
// (WinHttpGetIEProxyConfigForCurrentUser).
struct user_proxy_settings {
  bool auto_detect = false;    // look for a proxy script on the network (WPAD)
  std::wstring script;         // the address of a proxy script (PAC)
  std::wstring proxy, bypass;  // a fixed proxy, and the addresses that skip it
};

// The route of a request, in the order browsers apply: `environment` when
// it names a proxy (http_proxy, environment_route()); else, where
// `automatic` (Windows 8.1 and later), WinHTTP's automatic proxy, which
// follows the user's settings itself; else the user's settings, read by
// `user()`: the answer of their proxy script, when they have one and
// `script(settings)` finds it, then their fixed proxy, else none.
template <class User, class Script>
proxy_route choose_route(const proxy_route& environment, bool automatic, const User& user, const Script& script) {
  if (environment.access == WINHTTP_ACCESS_TYPE_NAMED_PROXY) return environment;
  if (automatic) return {WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, {}, {}};
  const user_proxy_settings settings = user();
  if (settings.auto_detect || !settings.script.empty())
    if (const std::optional<proxy_route> answer = script(settings)) return *answer;
  if (!settings.proxy.empty()) return {WINHTTP_ACCESS_TYPE_NAMED_PROXY, settings.proxy, settings.bypass};
  return {};
}

// The proxy for `scheme` ("http", "https") that the variables curl reads
// name (http_proxy, https_proxy; no_proxy for the bypass list); no proxy
// when they name none.
proxy_route environment_route(const std::wstring& scheme);

// Whether WinHTTP has WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY: Windows 8.1 and later.
bool windows_has_automatic_proxy();

// The current user's proxy settings; none when they cannot be read.
user_proxy_settings read_user_settings();

// What WinHttpGetProxyForUrl is asked for `settings`: detection on the
// network (DHCP, then DNS) when they say so, their script's address when
// they name one. `settings` must outlive the result.
WINHTTP_AUTOPROXY_OPTIONS script_options(const user_proxy_settings& settings);

// The route that the proxy script of `settings` gives `url`, fetched and
// run by WinHTTP within `limits`; nothing when no script is found or it
// gives no answer.
std::optional<proxy_route> ask_script(const user_proxy_settings& settings, const std::wstring& url,
                                      const base::transfer_limits& limits);

// The route of a request for `url` of `scheme`, by choose_route() on this
// Windows and this user's settings.
proxy_route route_for(const std::wstring& url, const std::wstring& scheme, const base::transfer_limits& limits);

}  // namespace deckfetch::net
