#include "net/proxy-winhttp.h"

#include <versionhelpers.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "base/interrupt.h"
#include "base/messages.h"
#include "base/utf16-win32.h"

namespace deckfetch::net {

namespace {

// `text` in lower case, ASCII letters alone, as host names compare.
std::wstring lower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

// Whether `name` matches `pattern`, whose "*" stands for any characters.
bool matches(std::wstring_view name, std::wstring_view pattern) {
  size_t n = 0, p = 0, star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// A string WinHTTP handed over, freed with GlobalFree.
std::wstring taken(LPWSTR text) {
  std::wstring value = text ? text : L"";
  if (text) GlobalFree(text);
  return value;
}

// WinHttpGetProxyForUrl as it is, synchronous, in a session of its own
// that fetches the script directly within `limits`.
std::optional<proxy_route> look_up_script(const user_proxy_settings& settings, const std::wstring& url,
                                          const transfer_limits& limits) {
  const std::unique_ptr<void, decltype(&WinHttpCloseHandle)> session(
      WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0),
      &WinHttpCloseHandle);
  if (!session) return std::nullopt;
  const int connect_ms = static_cast<int>(limits.connect_seconds * 1000);
  const int stall_ms = static_cast<int>(limits.stall_seconds * 1000);
  if (!WinHttpSetTimeouts(session.get(), connect_ms, connect_ms, stall_ms, stall_ms)) return std::nullopt;
  WINHTTP_AUTOPROXY_OPTIONS options = script_options(settings);
  WINHTTP_PROXY_INFO info{};
  bool found = WinHttpGetProxyForUrl(session.get(), url.c_str(), &options, &info);
  if (!found && GetLastError() == ERROR_WINHTTP_LOGIN_FAILURE)
    if (std::optional<WINHTTP_AUTOPROXY_OPTIONS> logon = logon_options(settings))
      found = WinHttpGetProxyForUrl(session.get(), url.c_str(), &*logon, &info);
  if (!found) return std::nullopt;
  proxy_route route{info.dwAccessType, taken(info.lpszProxy), taken(info.lpszProxyBypass)};
  if (route.access != WINHTTP_ACCESS_TYPE_NAMED_PROXY) route = {};
  return route;
}

// One lookup on a thread of its own, shared by that thread and the run's,
// so that either may end first.
struct script_lookup {
  user_proxy_settings settings;
  std::wstring url;
  transfer_limits limits;
  std::unique_ptr<void, decltype(&CloseHandle)> done{CreateEventW(nullptr, TRUE, FALSE, nullptr), &CloseHandle};
  std::optional<proxy_route> answer;
};

DWORD WINAPI run_lookup(void* context) {
  const std::unique_ptr<std::shared_ptr<script_lookup>> held(static_cast<std::shared_ptr<script_lookup>*>(context));
  script_lookup& lookup = **held;
  lookup.answer = look_up_script(lookup.settings, lookup.url, lookup.limits);
  SetEvent(lookup.done.get());
  return 0;
}

}  // namespace

std::wstring proxy_for_scheme(const std::wstring& proxies, const std::wstring& scheme) {
  std::wstring any;
  size_t start = 0;
  while (start < proxies.size()) {
    const size_t end = std::min(proxies.find_first_of(L"; \t", start), proxies.size());
    std::wstring entry = proxies.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    const size_t equals = entry.find(L'=');
    if (equals == std::wstring::npos) {
      if (any.empty()) any = entry;
    } else if (lower(entry.substr(0, equals)) == scheme) {
      return entry.substr(equals + 1);
    }
  }
  return any;
}

bool bypasses_proxy(const std::wstring& host, const std::wstring& bypass) {
  const std::wstring name = lower(host);
  size_t start = 0;
  while (start < bypass.size()) {
    const size_t end = std::min(bypass.find_first_of(L"; \t", start), bypass.size());
    const std::wstring entry = lower(bypass.substr(start, end - start));
    start = end + 1;
    if (entry == L"<local>" ? name.find(L'.') == std::wstring::npos : !entry.empty() && matches(name, entry))
      return true;
  }
  return false;
}

curl_proxy proxy_for_request(const proxy_route& route, const std::wstring& scheme, const std::wstring& host) {
  if (route.access != WINHTTP_ACCESS_TYPE_NAMED_PROXY || bypasses_proxy(host, route.bypass)) return {};
  const std::wstring proxy = proxy_for_scheme(route.proxy, scheme);
  if (proxy.empty()) return {};
  return {(proxy.find(L"://") == std::wstring::npos ? "http://" : "") + base::narrow(proxy), {}};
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

std::optional<WINHTTP_AUTOPROXY_OPTIONS> logon_options(const user_proxy_settings& settings) {
  if (settings.script.empty()) return std::nullopt;
  WINHTTP_AUTOPROXY_OPTIONS options{};
  options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
  options.lpszAutoConfigUrl = settings.script.c_str();
  options.fAutoLogonIfChallenged = TRUE;
  return options;
}

namespace {

// Whether WinHTTP has WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY: Windows 8.1 and later.
bool windows_has_automatic_proxy() { return IsWindows8Point1OrGreater(); }

// The current user's proxy settings; none when they cannot be read.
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

// Whether `done` was set within the time a request may take to connect and
// stall (`limits`), waited for in short slices; false as soon as the run is
// interrupted.
bool set_in_time(HANDLE done, const transfer_limits& limits) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limits.connect_seconds) * 2000 +
                        static_cast<ULONGLONG>(limits.stall_seconds) * 1000 + 5000;
  while (WaitForSingleObject(done, 50) != WAIT_OBJECT_0)
    if (base::interrupting_signal() || GetTickCount64() >= end) return false;
  return true;
}

// The route the proxy script of `settings` gives `url` within `limits`;
// nothing when no script answers in time or the run is interrupted (the
// lookup, on a thread of its own, is then left to end alone).
std::optional<proxy_route> ask_script(const user_proxy_settings& settings, const std::wstring& url,
                                      const transfer_limits& limits) {
  // WinHttpGetProxyForUrl blocks, and detection on the network is bound by
  // none of the session's time limits: the run's thread waits for it in
  // short slices and sees Ctrl-C at once.
  const auto lookup = std::make_shared<script_lookup>();
  lookup->settings = settings;
  lookup->url = url;
  lookup->limits = limits;
  auto* shared = new std::shared_ptr<script_lookup>(lookup);
  const HANDLE thread = lookup->done ? CreateThread(nullptr, 0, run_lookup, shared, 0, nullptr) : nullptr;
  if (!thread) {
    delete shared;
    return look_up_script(settings, url, limits);
  }
  CloseHandle(thread);
  if (!set_in_time(lookup->done.get(), limits)) return std::nullopt;
  return lookup->answer;
}

// What WinHttpGetProxyForUrlEx hands back, on a thread of WinHTTP's.
struct automatic_lookup {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD error = 0;
};

void CALLBACK on_resolved(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
  // WinHTTP hands the context back as the integer it keeps it as.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* lookup = reinterpret_cast<automatic_lookup*>(context);
  if (!lookup) return;
  if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR)
    lookup->error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
  if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR || status == WINHTTP_CALLBACK_STATUS_GETPROXYFORURL_COMPLETE)
    SetEvent(lookup->done);
}

// The route WinHTTP's automatic proxy gives `url` within `limits`: the user's
// Internet Options applied as the system applies them, script and all,
// through WinHttpGetProxyForUrlEx (Windows 8 and later, looked up by name, so
// that the program still starts on Windows 7); direct when it gives none.
proxy_route automatic_route(const std::wstring& url, const transfer_limits& limits) {
  const HMODULE winhttp = GetModuleHandleW(L"winhttp.dll");
  const auto create = reinterpret_cast<DWORD(WINAPI*)(HINTERNET, HINTERNET*)>(
      reinterpret_cast<void*>(GetProcAddress(winhttp, "WinHttpCreateProxyResolver")));
  const auto ask = reinterpret_cast<DWORD(WINAPI*)(HINTERNET, PCWSTR, WINHTTP_AUTOPROXY_OPTIONS*, DWORD_PTR)>(
      reinterpret_cast<void*>(GetProcAddress(winhttp, "WinHttpGetProxyForUrlEx")));
  const auto result_of = reinterpret_cast<DWORD(WINAPI*)(HINTERNET, WINHTTP_PROXY_RESULT*)>(
      reinterpret_cast<void*>(GetProcAddress(winhttp, "WinHttpGetProxyResult")));
  const auto free_result = reinterpret_cast<void(WINAPI*)(WINHTTP_PROXY_RESULT*)>(
      reinterpret_cast<void*>(GetProcAddress(winhttp, "WinHttpFreeProxyResult")));
  if (!create || !ask || !result_of || !free_result) return {};
  const HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                        WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  if (!session) return {};
  HINTERNET resolver = nullptr;
  // Left as they are when the answer does not come: WinHTTP may still call back.
  auto* lookup = new automatic_lookup;
  WINHTTP_AUTOPROXY_OPTIONS options{};
  options.dwFlags = WINHTTP_AUTOPROXY_ALLOW_AUTOCONFIG | WINHTTP_AUTOPROXY_ALLOW_STATIC;
  if (!lookup->done || create(session, &resolver) != ERROR_SUCCESS ||
      WinHttpSetStatusCallback(resolver, on_resolved,
                               WINHTTP_CALLBACK_FLAG_REQUEST_ERROR | WINHTTP_CALLBACK_FLAG_GETPROXYFORURL_COMPLETE,
                               0) == WINHTTP_INVALID_STATUS_CALLBACK ||
      ask(resolver, url.c_str(), &options, reinterpret_cast<DWORD_PTR>(lookup)) != ERROR_IO_PENDING) {
    if (resolver) WinHttpCloseHandle(resolver);
    WinHttpCloseHandle(session);
    if (lookup->done) CloseHandle(lookup->done);
    delete lookup;
    return {};
  }
  if (!set_in_time(lookup->done, limits)) return {};
  proxy_route route;
  WINHTTP_PROXY_RESULT result{};
  if (lookup->error == 0 && result_of(resolver, &result) == ERROR_SUCCESS) {
    // The first entry, as WinHTTP would take it; one for HTTP proxies alone.
    if (result.cEntries > 0 && result.pEntries[0].fProxy && result.pEntries[0].pwszProxy &&
        result.pEntries[0].ProxyScheme == INTERNET_SCHEME_HTTP)
      route = {WINHTTP_ACCESS_TYPE_NAMED_PROXY,
               std::wstring(result.pEntries[0].pwszProxy) + L":" + std::to_wstring(result.pEntries[0].ProxyPort),
               {}};
    free_result(&result);
  }
  WinHttpCloseHandle(resolver);
  WinHttpCloseHandle(session);
  CloseHandle(lookup->done);
  delete lookup;
  return route;
}

}  // namespace

curl_proxy route_for(const std::wstring& url, const std::wstring& scheme, const std::wstring& host,
                     const std::wstring& origin, const transfer_limits& limits) {
  static route_memory memory;
  const char* variable = std::getenv(scheme == L"https" ? "https_proxy" : "http_proxy");
  if (variable && *variable) {
    const char* no_proxy = std::getenv("no_proxy");
    return {variable, no_proxy ? no_proxy : ""};
  }
  const proxy_route route = remembered_route(
      memory, origin, windows_has_automatic_proxy(), [&] { return automatic_route(url, limits); },
      [] { return read_user_settings(); },
      [&](const user_proxy_settings& settings) { return ask_script(settings, url, limits); });
  return proxy_for_request(route, scheme, host);
}

}  // namespace deckfetch::net
