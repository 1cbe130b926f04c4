#include "net/proxy-winhttp.h"

#include <versionhelpers.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "base/failure.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "base/utf16-win32.h"

namespace deckfetch::net {

namespace {

// A string WinHTTP handed over, freed with GlobalFree.
std::wstring taken(LPWSTR text) {
  std::wstring value = text ? text : L"";
  if (text) GlobalFree(text);
  return value;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` with each "%XY" as its byte, read as UTF-8.
std::wstring percent_decoded(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return base::widen(bytes);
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

proxy_route proxy_from_variable(const std::string& variable, const std::string& value) {
  if (value.empty()) return {};
  std::string rest = value;
  if (const size_t at = rest.find("://"); at != std::string::npos) {
    std::string scheme = rest.substr(0, at);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme.rfind("socks", 0) == 0)
      // TRANSLATORS: the variable (http_proxy, https_proxy), then the proxy's scheme.
      throw base::failure(
          base::message("%s names a SOCKS proxy (%s://): WinHTTP speaks to HTTP proxies only", variable, scheme));
    rest.erase(0, at + 3);
  }
  rest = rest.substr(0, rest.find('/'));
  proxy_route route{WINHTTP_ACCESS_TYPE_NAMED_PROXY, {}, {}};
  if (const size_t at = rest.rfind('@'); at != std::string::npos) {
    const std::string credentials = rest.substr(0, at);
    const size_t colon = credentials.find(':');
    route.user = percent_decoded(credentials.substr(0, colon));
    if (colon != std::string::npos) route.password = percent_decoded(credentials.substr(colon + 1));
    rest.erase(0, at + 1);
  }
  route.proxy = base::widen(rest);
  return route;
}

proxy_route environment_route(const std::wstring& scheme) {
  const char* variable = scheme == L"https" ? "https_proxy" : "http_proxy";
  const char* value = std::getenv(variable);
  proxy_route route = proxy_from_variable(variable, value ? value : "");
  if (route.access != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return {};
  return route;
}

namespace {

// `text` in lower case, without the brackets of an IPv6 address.
std::string plain_host(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  return text;
}

// The IPv4 address `text` ("a.b.c.d") as a number; nothing for another text.
std::optional<std::uint32_t> ipv4(const std::string& text) {
  std::uint32_t address = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && (at >= text.size() || text[at++] != '.')) return std::nullopt;
    size_t digits = 0;
    unsigned value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 3) {
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    address = address << 8 | value;
  }
  if (at != text.size()) return std::nullopt;
  return address;
}

// Whether one entry of no_proxy, already in lower case, names `host`.
bool entry_names(const std::string& host, std::string entry) {
  if (const std::optional<std::uint32_t> address = ipv4(host)) {
    // An address matches an address, or a network "a.b.c.d/bits".
    int bits = 32;
    if (const size_t slash = entry.find('/'); slash != std::string::npos) {
      const std::string count = entry.substr(slash + 1);
      if (count.empty() || count.size() > 2 || count.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(count) > 32)
        return false;
      bits = std::stoi(count);
      entry.erase(slash);
    }
    const std::optional<std::uint32_t> network = ipv4(entry);
    if (!network) return false;
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (*address & mask) == (*network & mask);
  }
  if (host.find(':') != std::string::npos) return host == plain_host(entry);
  if (entry.front() == '.') entry.erase(0, 1);
  if (!entry.empty() && entry.back() == '.') entry.pop_back();
  if (entry.empty()) return false;
  return host == entry ||
         (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
          host[host.size() - entry.size() - 1] == '.');
}

}  // namespace

bool bypasses_proxy(std::string host, const std::string& no_proxy) {
  if (no_proxy == "*") return true;
  host = plain_host(host);
  if (!host.empty() && host.back() == '.') host.pop_back();
  size_t start = 0;
  while (start < no_proxy.size()) {
    const size_t end = std::min(no_proxy.find_first_of(", \t", start), no_proxy.size());
    const std::string entry = plain_host(no_proxy.substr(start, end - start));
    start = end + 1;
    if (!entry.empty() && entry_names(host, entry)) return true;
  }
  return false;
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

// The route the proxy script of `settings` gives `url` within `limits`;
// nothing when no script answers in time or the run is interrupted (the
// lookup, on a thread of its own, is then left to end alone).
std::optional<proxy_route> ask_script(const user_proxy_settings& settings, const std::wstring& url,
                                      const transfer_limits& limits) {
  // WinHttpGetProxyForUrl blocks, and detection on the network is bound by
  // none of the session's time limits: the run's thread waits for it in
  // short slices, as for every request, and sees Ctrl-C at once.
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
  // The backstop of every request (net/http-winhttp.cpp).
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limits.connect_seconds) * 2000 +
                        static_cast<ULONGLONG>(limits.stall_seconds) * 1000 + 5000;
  while (WaitForSingleObject(lookup->done.get(), 50) != WAIT_OBJECT_0)
    if (base::interrupting_signal() || GetTickCount64() >= end) return std::nullopt;
  return lookup->answer;
}

}  // namespace

proxy_route route_for(const std::wstring& url, const std::wstring& scheme, const std::wstring& host,
                      const std::wstring& origin, const transfer_limits& limits) {
  static route_memory memory;
  const proxy_route environment = environment_route(scheme);
  // A host that no_proxy names is reached directly, with no credentials
  // that a 407 from it could draw.
  const char* no_proxy = std::getenv("no_proxy");
  if (environment.access == WINHTTP_ACCESS_TYPE_NAMED_PROXY && no_proxy && bypasses_proxy(base::narrow(host), no_proxy))
    return {};
  return remembered_route(
      memory, origin, environment, windows_has_automatic_proxy(), [] { return read_user_settings(); },
      [&](const user_proxy_settings& settings) { return ask_script(settings, url, limits); });
}

}  // namespace deckfetch::net
