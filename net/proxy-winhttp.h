// net/proxy-winhttp.h: the proxy a request goes through on Windows, chosen
// as browsers choose it, and handed to libcurl.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <map>
#include <optional>
#include <string>

#include "net/http.h"

namespace deckfetch::net {

// How the user's settings reach a server: WinHTTP's access type, and for a
// named proxy WinHTTP's list of proxies and its bypass list.
struct proxy_route {
  DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY;
  std::wstring proxy, bypass;
};

// The user's own proxy settings, kept by Internet Options
// (WinHttpGetIEProxyConfigForCurrentUser).
struct user_proxy_settings {
  bool auto_detect = false;  // look for a proxy script on the network (WPAD)
  std::wstring script;  // the address of a proxy script (PAC)
  std::wstring proxy, bypass;  // a fixed proxy, and the addresses that skip it
};

// The route of a request, in the order browsers apply: the answer of
// `system()`, WinHTTP's automatic proxy, where `automatic`; else the answer of
// `script(user())`, then the user's fixed proxy, else direct.
template <class System, class User, class Script>
proxy_route choose_route(bool automatic, const System& system, const User& user, const Script& script) {
  if (automatic) return system();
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
template <class System, class User, class Script>
proxy_route remembered_route(route_memory& memory, const std::wstring& origin, bool automatic, const System& system,
                             const User& user, const Script& script) {
  if (const auto known = memory.routes.find(origin); known != memory.routes.end()) return known->second;
  const proxy_route route = choose_route(automatic, system, user, [&](const user_proxy_settings& settings) {
    std::optional<proxy_route> answer;
    if (!memory.no_script) answer = script(settings);
    memory.no_script = !answer;
    return answer;
  });
  return memory.routes[origin] = route;
}

// The proxy of WinHTTP's list `proxies` ("[scheme=][scheme://]host[:port]",
// parted by ";" or blanks) for a request in `scheme` ("http", "https"): the
// first entry for that scheme, else the first for every scheme; empty when
// there is none.
std::wstring proxy_for_scheme(const std::wstring& proxies, const std::wstring& scheme);

// Whether the bypass list `bypass` sends `host` past the proxy, as Internet
// Options read it: entries parted by ";" or blanks, in any case, "*" for any
// characters, "<local>" for a host name without a dot.
bool bypasses_proxy(const std::wstring& host, const std::wstring& bypass);

// What libcurl is told for one request: CURLOPT_PROXY ("" for a direct
// connection) and CURLOPT_NOPROXY.
struct curl_proxy {
  std::string proxy;
  std::string no_proxy;
};

// The proxy of `route` for a request to `host` in `scheme`: its proxy for the
// scheme as an http:// one, or direct where it has none or bypasses `host`.
curl_proxy proxy_for_request(const proxy_route& route, const std::wstring& scheme, const std::wstring& host);

// What WinHttpGetProxyForUrl is asked for `settings`: detection (DHCP, DNS)
// and their script's address as they say, never with the user's logon.
// `settings` must outlive the result.
WINHTTP_AUTOPROXY_OPTIONS script_options(const user_proxy_settings& settings);

// What it is asked again once a script's server wanted a logon: the script at
// the user's own address alone, with their logon; nothing without such an
// address (a server found by detection never gets the logon).
std::optional<WINHTTP_AUTOPROXY_OPTIONS> logon_options(const user_proxy_settings& settings);

// The proxy of a request for `url` to `host` at `origin` (scheme, host,
// port): http_proxy (https_proxy for https) with no_proxy, as curl reads them,
// credentials and all, where it is set; else proxy_for_request() on
// choose_route()'s route for this Windows and user, chosen once a run per
// origin.
curl_proxy route_for(const std::wstring& url, const std::wstring& scheme, const std::wstring& host,
                     const std::wstring& origin, const transfer_limits& limits);

}  // namespace deckfetch::net
