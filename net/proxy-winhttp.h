// net/proxy-winhttp.h: the proxy a request goes through on Windows, chosen
// as browsers choose it.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <map>
#include <optional>
#include <string>

#include "net/http.h"

namespace deckfetch::net {

// How WinHTTP is to reach a server: WinHttpOpen's access type, and for a
// named proxy the proxy and its bypass list in WinHTTP's form, with the
// `user` and `password` the proxy gets when it asks.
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

// The route of a request, in the order browsers apply: `environment` when it
// names a proxy; else WinHTTP's automatic proxy where `automatic`; else the
// answer of `script(user())`, then the user's fixed proxy, else direct.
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

// The proxy that `value` of `variable` names, as curl reads it
// ("[scheme://][user[:password]@]host[:port][/]"); direct when empty. Throws
// failure naming `variable`, never the credentials, for a SOCKS proxy.
proxy_route proxy_from_variable(const std::string& variable, const std::string& value);

// The proxy for `scheme` ("http", "https") that the variable curl reads
// names (http_proxy, https_proxy), by proxy_from_variable(); no proxy when
// it names none. Its route has no bypass list: see bypasses_proxy().
proxy_route environment_route(const std::wstring& scheme);

// Whether `no_proxy` sends `host` past the proxy, as curl reads it: "*" alone
// for all; else names (and their subdomains), IPv4 addresses or networks
// ("10.0.0.0/8") and IPv6 addresses, parted by commas or blanks.
bool bypasses_proxy(std::string host, const std::string& no_proxy);

// What WinHttpGetProxyForUrl is asked for `settings`: detection (DHCP, DNS)
// and their script's address as they say, never with the user's logon.
// `settings` must outlive the result.
WINHTTP_AUTOPROXY_OPTIONS script_options(const user_proxy_settings& settings);

// What it is asked again once a script's server wanted a logon: the script at
// the user's own address alone, with their logon; nothing without such an
// address (a server found by detection never gets the logon).
std::optional<WINHTTP_AUTOPROXY_OPTIONS> logon_options(const user_proxy_settings& settings);

// The route of a request for `url` to `host` at `origin` (scheme, host, port):
// direct where no_proxy bypasses the variables' proxy, else choose_route()'s
// for this Windows and user, chosen once a run per origin.
proxy_route route_for(const std::wstring& url, const std::wstring& scheme, const std::wstring& host,
                      const std::wstring& origin, const transfer_limits& limits);

}  // namespace deckfetch::net
