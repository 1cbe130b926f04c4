#include "net/proxy-winhttp.h"

#include <versionhelpers.h>

#include <cstdlib>
#include <memory>

#include "base/utf16-win32.h"

namespace deckfetch::net {

namespace {

// A string WinHTTP handed over, freed with GlobalFree.
std::wstring taken(LPWSTR text) {
  std::wstring value = text ? text : L"";
  if (text) GlobalFree(text);
  return value;
}

}  // namespace

proxy_route environment_route(const std::wstring& scheme) {
  const char* value = std::getenv(scheme == L"https" ? "https_proxy" : "http_proxy");
  if (!value || !*value) return {};
  std::string proxy = value;
  if (const size_t at = proxy.find("://"); at != std::string::npos) proxy.erase(0, at + 3);
  while (!proxy.empty() && proxy.back() == '/') proxy.pop_back();
  std::string bypass;
  if (const char* none = std::getenv("no_proxy")) bypass = none;
  for (char& c : bypass) c = c == ',' ? ';' : c;
  return {WINHTTP_ACCESS_TYPE_NAMED_PROXY, base::widen(proxy), base::widen(bypass)};
}

bool windows_has_automatic_proxy() { return IsWindows8Point1OrGreater(); }

user_proxy_settings read_user_settings() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return {};
  user_proxy_settings settings;
  settings.auto_detect = config.fAutoDetect != FALSE;
  settings.script = taken(config.lpszAutoConfigUrl);
  settings.proxy = taken(config.lpszProxy);
  settings.bypass = taken(config.lpszProxyBypass);
  return settings;
}

WINHTTP_AUTOPROXY_OPTIONS script_options(const user_proxy_settings& settings) {
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (settings.auto_detect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (!settings.script.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = settings.script.c_str();
  }
  return options;
}

std::optional<proxy_route> ask_script(const user_proxy_settings& settings, const std::wstring& url,
                                      const base::transfer_limits& limits) {
  // A session of its own, synchronous, that fetches the script directly.
  const std::unique_ptr<void, decltype(&WinHttpCloseHandle)> session(
      WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0),
      &WinHttpCloseHandle);
  if (!session) return std::nullopt;
  const int connect_ms = static_cast<int>(limits.connect_seconds * 1000);
  const int stall_ms = static_cast<int>(limits.stall_seconds * 1000);
  WinHttpSetTimeouts(session.get(), connect_ms, connect_ms, stall_ms, stall_ms);
  WINHTTP_AUTOPROXY_OPTIONS options = script_options(settings);
  WINHTTP_PROXY_INFO info{};
  // The user's own credentials only where the script's server asks for
  // them, as Microsoft advises.
  bool found = WinHttpGetProxyForUrl(session.get(), url.c_str(), &options, &info);
  if (!found && GetLastError() == ERROR_WINHTTP_LOGIN_FAILURE) {
    options.fAutoLogonIfChallenged = TRUE;
    found = WinHttpGetProxyForUrl(session.get(), url.c_str(), &options, &info);
  }
  if (!found) return std::nullopt;
  proxy_route route{info.dwAccessType, taken(info.lpszProxy), taken(info.lpszProxyBypass)};
  if (route.access != WINHTTP_ACCESS_TYPE_NAMED_PROXY) route = {};
  return route;
}

proxy_route route_for(const std::wstring& url, const std::wstring& scheme, const base::transfer_limits& limits) {
  return choose_route(
      environment_route(scheme), windows_has_automatic_proxy(), [] { return read_user_settings(); },
      [&](const user_proxy_settings& settings) { return ask_script(settings, url, limits); });
}

}  // namespace deckfetch::net
