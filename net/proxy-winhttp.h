// net/proxy-winhttp.h: the proxy a request goes through on Windows, chosen
// as browsers choose it.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <map>
#include <optional>
#include <string>

#include "net/limits.h"

namespace deckfetch::net {

// How WinHTTP is to reach a server: WinHttpOpen's access type, and for
// WINHTTP_ACCESS_TYPE_NAMED_PROXY the proxy and the addresses that skip it,
// in WinHTTP's form ("host:port", or "http=host:port;https=…"; "<local>;*.x").
// `user` and `password`, when set, are what the proxy is to be given when
// it asks (WINHTTP_OPTION_PROXY_USERNAME, …_PASSWORD).
struct proxy_route {
  DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY;
  std::wstring proxy, bypass;
  std::wstring user{}, password{};
};

// The user's own proxy settings, kept by Internet Options
// (WinHttpGetIEProxyConfigForCurrentUser).
struct user_proxy_settings {
  bool auto_detect = false;  // look for a proxy script on the network (WPAD)
  std::wstring script;  // the address of a proxy script (PAC)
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

// What one run has learnt of its routes: the route of each origin
// ("http://host:80") once chosen, and whether the user's proxy script
// could not be had, which is then not looked for again.
struct route_memory {
  std::map<std::wstring, proxy_route> routes;
  bool no_script = false;
};

// The route of `origin` remembered in `memory`; else the route
// choose_route() gives, remembered, with `script` asked only while a
// script may still be had (a failed lookup costs its time once a run).
template <class User, class Script>
proxy_route remembered_route(route_memory& memory, const std::wstring& origin, const proxy_route& environment,
                             bool automatic, const User& user, const Script& script) {
  if (const auto known = memory.routes.find(origin); known != memory.routes.end()) return known->second;
  const proxy_route route = choose_route(environment, automatic, user, [&](const user_proxy_settings& settings) {
    std::optional<proxy_route> answer;
    if (!memory.no_script) answer = script(settings);
    memory.no_script = !answer;
    return answer;
  });
  return memory.routes[origin] = route;
}

// The proxy that `variable` (http_proxy, https_proxy) names in its value
// `value`, as curl reads it: "[scheme://][user[:password]@]host[:port][/]",
// the credentials percent-decoded into the route's own fields; no proxy
// when `value` is empty. Throws failure, naming `variable` and never the
// credentials, for a SOCKS proxy, which WinHTTP cannot use.
proxy_route proxy_from_variable(const std::string& variable, const std::string& value);

// The proxy for `scheme` ("http", "https") that the variable curl reads
// names (http_proxy, https_proxy), by proxy_from_variable(); no proxy when
// it names none. Its route has no bypass list: see bypasses_proxy().
proxy_route environment_route(const std::wstring& scheme);

// Whether `no_proxy` sends `host` past the proxy, as curl reads it: "*"
// alone for every host; else names (a name and those ending in "." and it),
// IPv4 addresses or networks ("10.0.0.0/8") and IPv6 addresses, parted by
// commas or blanks, case aside.
bool bypasses_proxy(std::string host, const std::string& no_proxy);

// Whether WinHTTP has WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY: Windows 8.1 and later.
bool windows_has_automatic_proxy();

// The current user's proxy settings; none when they cannot be read.
user_proxy_settings read_user_settings();

// What WinHttpGetProxyForUrl is asked for `settings`: detection on the
// network (DHCP, then DNS) when they say so, their script's address when
// they name one; never with the user's logon. `settings` must outlive the
// result.
WINHTTP_AUTOPROXY_OPTIONS script_options(const user_proxy_settings& settings);

// What it is asked again once a script's server wanted a logon: the script
// at the user's own address alone, with their Windows logon where its
// server asks for it; nothing without such an address. A server found by
// detection never gets the logon: anyone on the local network can answer.
std::optional<WINHTTP_AUTOPROXY_OPTIONS> logon_options(const user_proxy_settings& settings);

// The route that the proxy script of `settings` gives `url`, fetched and
// run by WinHTTP within `limits`; nothing when no script is found, it
// gives no answer within those limits, or the run is interrupted meanwhile
// (the lookup is then left to end on its own).
std::optional<proxy_route> ask_script(const user_proxy_settings& settings, const std::wstring& url,
                                      const transfer_limits& limits);

// The route of a request for `url` of `scheme` to `host` at `origin`
// (scheme, host and port): direct where the proxy of the variables is
// bypassed (bypasses_proxy()), else by choose_route() on this Windows and
// this user's settings, chosen once a run for each origin (remembered_route()).
proxy_route route_for(const std::wstring& url, const std::wstring& scheme, const std::wstring& host,
                      const std::wstring& origin, const transfer_limits& limits);

}  // namespace deckfetch::net
