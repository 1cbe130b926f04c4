#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/failure.h"
#include "base/interrupt.h"
#include "net/http.h"
#include "net/progress.h"
#include "net/redirect.h"
#include "net/request_address.h"
#include "base/utf16-win32.h"

namespace deckfetch::net {

namespace {

using internet = std::unique_ptr<void, decltype(&WinHttpCloseHandle)>;

constexpr DWORD read_bytes = 512 * 1024;

std::string error_text(DWORD error) {
  if (error == ERROR_WINHTTP_TIMEOUT) return "timed out";
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                     FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 GetModuleHandleW(L"winhttp.dll"), error, 0,
                                 reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string why = n ? base::narrow(std::wstring_view(text, n)) : "";
  LocalFree(text);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
  return (why.empty() ? "error" : why) + " (WinHTTP error " + std::to_string(error) + ")";
}

// The proxy for `scheme` from the variables curl reads (http_proxy,
// https_proxy, no_proxy), in WinHTTP's form; empty when none is set.
std::wstring proxy_for(const std::wstring& scheme, std::wstring* bypass) {
  const char* value = std::getenv(scheme == L"https" ? "https_proxy" : "http_proxy");
  if (!value || !*value) return {};
  std::string proxy = value;
  if (const size_t at = proxy.find("://"); at != std::string::npos) proxy.erase(0, at + 3);
  while (!proxy.empty() && proxy.back() == '/') proxy.pop_back();
  if (const char* none = std::getenv("no_proxy")) {
    std::string list = none;
    for (char& c : list) c = c == ',' ? ';' : c;
    *bypass = base::widen(list);
  }
  return base::widen(proxy);
}

// The request under way. Ctrl-C closes it from the handler's own thread,
// which makes a call that blocks on it return at once.
std::atomic<HINTERNET> in_flight{nullptr};

void cancel_in_flight() {
  if (HINTERNET h = in_flight.exchange(nullptr)) WinHttpCloseHandle(h);
}

// Closes a request handle unless Ctrl-C closed it first.
void close_request(void* h) {
  void* expected = h;
  if (in_flight.compare_exchange_strong(expected, nullptr)) WinHttpCloseHandle(h);
}

using request_handle = std::unique_ptr<void, decltype(&close_request)>;

// One request and response, without following redirects: the handles the
// body is read through.
struct exchange {
  internet session{nullptr, &WinHttpCloseHandle};
  internet connection{nullptr, &WinHttpCloseHandle};
  request_handle get{nullptr, &close_request};
  DWORD status = 0;
  std::string location;  // of a redirect
};

template <class Fail>
exchange send_request(const std::string& address, const get_request& request,
                      const base::transfer_limits& limits, const Fail& fail) {
  const std::wstring url = base::widen(request_address(address));
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) throw fail(error_text(GetLastError()));
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    throw fail("only http and https addresses are fetched");
  const std::wstring scheme(parts.lpszScheme, parts.dwSchemeLength);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                            std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  exchange x;
  std::wstring bypass;
  const std::wstring proxy = proxy_for(scheme, &bypass);
  const std::wstring agent = base::widen(request.user_agent);
  x.session.reset(WinHttpOpen(agent.empty() ? nullptr : agent.c_str(),
                              proxy.empty() ? WINHTTP_ACCESS_TYPE_DEFAULT_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                              proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy.c_str(),
                              bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), 0));
  if (!x.session) throw fail(error_text(GetLastError()));
  // Resolving counts towards connecting; the read loop measures stalls.
  const int connect_ms = static_cast<int>(limits.connect_seconds * 1000);
  const int stall_ms = static_cast<int>(limits.stall_seconds * 1000);
  if (!WinHttpSetTimeouts(x.session.get(), connect_ms, connect_ms, stall_ms, stall_ms))
    throw fail(error_text(GetLastError()));

  x.connection.reset(WinHttpConnect(x.session.get(), host.c_str(), parts.nPort, 0));
  if (!x.connection) throw fail(error_text(GetLastError()));
  x.get.reset(WinHttpOpenRequest(x.connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES,
                                 parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (!x.get) throw fail(error_text(GetLastError()));
  in_flight = x.get.get();
  // Redirects are followed by http_get() itself, the same way whatever the
  // WinHTTP version: which statuses, how many, and how a relative Location
  // resolves.
  DWORD no_cookies = WINHTTP_DISABLE_COOKIES, never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!WinHttpSetOption(x.get.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies) ||
      !WinHttpSetOption(x.get.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never))
    throw fail(error_text(GetLastError()));
  if (!WinHttpSendRequest(x.get.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(x.get.get(), nullptr)) {
    const DWORD error = GetLastError();
    if (base::interrupting_signal()) throw fail(base::interruption());
    // In curl's words, which Wine's WinHTTP has none of.
    if (error == ERROR_WINHTTP_NAME_NOT_RESOLVED)
      throw fail(proxy.empty() ? "Could not resolve host: " + base::narrow(host)
                               : "Could not resolve proxy: " + base::narrow(proxy));
    throw fail(error_text(error));
  }
  DWORD size = sizeof x.status;
  WinHttpQueryHeaders(x.get.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &x.status, &size, WINHTTP_NO_HEADER_INDEX);
  if (is_followed_redirect(x.status)) {
    size = 0;
    WinHttpQueryHeaders(x.get.get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && size > 0) {
      std::wstring location(size / sizeof(wchar_t), L'\0');
      if (WinHttpQueryHeaders(x.get.get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                              location.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
        location.resize(size / sizeof(wchar_t));
        x.location = base::narrow(location);
      }
    }
  }
  return x;
}

}  // namespace

void start_http() { base::set_interrupt_canceller(cancel_in_flight); }

void stop_http() noexcept { base::set_interrupt_canceller(nullptr); }

void http_get(const std::string& address, const get_request& request, const base::transfer_limits& limits,
              const body_sink& sink, const std::string& doing) {
  base::throw_if_interrupted(doing + " " + address);
  const auto fail = [&](const std::string& why) { return base::failure(doing + " " + address + ": " + why); };

  exchange x;
  std::string current = address;
  for (long redirects = 0;; ++redirects) {
    x = {};  // one request open at a time: the one Ctrl-C would close
    x = send_request(current, request, limits, fail);
    if (x.location.empty()) break;
    if (redirects == limits.max_redirects)
      throw fail("too many redirects: Maximum (" + std::to_string(limits.max_redirects) + ") redirects followed");
    const std::string next = resolve_location(current, x.location);
    if (!is_http_address(next)) throw fail("redirect to another scheme: " + x.location);
    current = next;
  }
  if (request.error_status_fails && x.status >= 400)
    throw fail("The requested URL returned error: " + std::to_string(x.status));
  DWORD length = 0, size = sizeof length;
  const bool known_length =
      WinHttpQueryHeaders(x.get.get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &length, &size, WINHTTP_NO_HEADER_INDEX) != 0;

  progress shown = start_progress(request.progress_name, request.progress_where);
  std::vector<char> buffer(read_bytes);
  std::int64_t received = 0;
  // The stall rule of libcurl, measured here: fewer bytes than the limit's
  // seconds (one a second) over that many seconds fail the transfer. Each
  // read waits no longer than the window has left.
  const std::string too_slow = "timed out: Operation too slow. Less than 1 bytes/sec transferred the last " +
                               std::to_string(limits.stall_seconds) + " seconds";
  const ULONGLONG stall_ms = static_cast<ULONGLONG>(limits.stall_seconds) * 1000;
  ULONGLONG window_start = GetTickCount64();
  std::int64_t window_bytes = 0;
  for (;;) {
    if (base::interrupting_signal()) {
      end_progress(shown);
      throw fail(base::interruption());
    }
    const ULONGLONG now = GetTickCount64();
    if (received - window_bytes >= limits.stall_seconds) {
      window_start = now;
      window_bytes = received;
    } else if (now - window_start >= stall_ms) {
      end_progress(shown);
      throw fail(too_slow);
    }
    DWORD wait_ms = static_cast<DWORD>(stall_ms - (now - window_start));
    if (!WinHttpSetOption(x.get.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, &wait_ms, sizeof wait_ms)) {
      end_progress(shown);
      if (base::interrupting_signal()) throw fail(base::interruption());
      throw fail(error_text(GetLastError()));
    }
    DWORD got = 0;
    if (!WinHttpReadData(x.get.get(), buffer.data(), read_bytes, &got)) {
      const DWORD error = GetLastError();
      end_progress(shown);
      if (base::interrupting_signal()) throw fail(base::interruption());
      throw fail(error == ERROR_WINHTTP_TIMEOUT ? too_slow : error_text(error));
    }
    if (got == 0) break;
    if (sink.write(buffer.data(), 1, got, sink.context) != got) {
      end_progress(shown);
      throw fail(sink.error && !sink.error->empty() ? *sink.error : "writing failed");
    }
    received += got;
    update_progress(shown, received, known_length ? length : 0);
  }
  end_progress(shown);
  if (known_length && received < length)
    throw fail("transfer closed with " + std::to_string(length - received) + " bytes remaining to read");
}

}  // namespace deckfetch::net
