#include "net/http.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/interrupt.h"
#include "base/messages.h"
#include "base/utf16-win32.h"
#include "net/content_length.h"
#include "net/exchange.h"
#include "net/progress.h"
#include "net/proxy-winhttp.h"
#include "net/redirect.h"
#include "net/request_address.h"
#include "net/winhttp_error-winhttp.h"

namespace deckfetch::net {

namespace {

using internet = std::unique_ptr<void, decltype(&WinHttpCloseHandle)>;

constexpr DWORD read_bytes = 512 * 1024;

// The bytes of a header as the server sent them: WinHTTP hands a header
// back widened byte by byte, so a UTF-8 Location arrives as one character a
// byte. A value holding wider characters came some other way and is taken
// as the text it is.
std::string header_bytes(const std::wstring& value) {
  std::string bytes;
  for (const wchar_t c : value) {
    if (static_cast<unsigned>(c) > 0xFF) return base::narrow(value);
    bytes += static_cast<char>(c);
  }
  return bytes;
}

// The text of the header `query` (WINHTTP_QUERY_…) as the server sent it;
// empty when the response has none.
std::optional<std::string> header_text(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  value.resize(size / sizeof(wchar_t));
  return header_bytes(value);
}

// Reads the framing headers of the head as received into `framing`; returns
// why the head is refused, empty when it is not. WinHTTP's own number
// (WINHTTP_QUERY_FLAG_NUMBER) is 32 bits and takes the leading digits of the
// first header alone (Wine's reads "1e5" as 1), and WinHTTP reads a body no
// further than that. Wine's WinHTTP ends the head at a line that is no
// header field and reads the rest as body: its raw head then ends with that
// line, without the blank line of a whole head.
std::string read_head(HINTERNET request, answer_head& framing) {
  DWORD size = 0;  // in bytes, with the terminating NUL
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (static_cast<std::int64_t>(size / sizeof(wchar_t)) > largest_head + 1) return head_too_large();
  const std::string head = header_text(request, WINHTTP_QUERY_RAW_HEADERS_CRLF).value_or("");
  std::string_view rest = head;
  const size_t status_end = rest.find("\r\n");
  rest.remove_prefix(status_end == std::string_view::npos ? rest.size() : status_end + 2);
  for (;;) {
    const size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (end == 0) return {};
    if (!line.empty() && !is_header_field(line)) return no_header_field(line);
    if (end == std::string_view::npos)
      return base::message("the answer's head ends before the blank line that closes it");
    rest.remove_prefix(end + 2);
    if (const std::optional<std::string_view> length = header_value(line, "Content-Length")) {
      framing.content_lengths.emplace_back(*length);
    } else if (const std::optional<std::string_view> value = header_value(line, "Transfer-Encoding")) {
      if (framing.transfer_encoding)
        framing.transfer_encoding->append(", ");
      else
        framing.transfer_encoding.emplace();
      framing.transfer_encoding->append(*value);
    }
  }
}

// The request runs asynchronously, so that the run's own thread never
// blocks inside WinHTTP: it waits on an event in short slices and sees
// Ctrl-C at once (WinHTTP, Wine's among them, need not cancel a blocking
// read when its handle is closed from another thread). WinHTTP calls
// on_status() on a thread of its own; the events order what it writes.
struct async_state {
  HINTERNET request = nullptr;
  HANDLE completed = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // a call is done
  HANDLE closing = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // the handle is gone
  DWORD error = 0;  // of the call that failed
  DWORD secure_failure = 0;  // what a failed TLS handshake found
  wchar_t resolving[256] = L"";  // the name last looked up: the server's, or its proxy's
  DWORD bytes = 0;  // found waiting, or read, by the last call
  bool pending = false;  // a call was started and has not completed
  std::vector<char> buffer = std::vector<char>(read_bytes);
};

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  // WinHTTP hands the context back as the integer it keeps it as.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* state = reinterpret_cast<async_state*>(context);
  if (!state) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      state->bytes = length;
      SetEvent(state->completed);
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      state->bytes = *static_cast<DWORD*>(info);
      SetEvent(state->completed);
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      state->error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
      SetEvent(state->completed);
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      SetEvent(state->completed);
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      SetEvent(state->closing);
      break;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
      state->secure_failure = *static_cast<DWORD*>(info);
      break;
    case WINHTTP_CALLBACK_STATUS_RESOLVING_NAME:
      if (info) lstrcpynW(state->resolving, static_cast<const wchar_t*>(info), 256);
      break;
    default:
      break;
  }
}

// Closes the request and frees its state once WinHTTP is done with it. A
// call cut short (Ctrl-C, a stall) may still write into the buffer until
// the handle is gone, which can take as long as the call would have: its
// state is left to the end of the run, which such a failure is.
void close_request(async_state* state) {
  if (state->request) {
    WinHttpCloseHandle(state->request);
    if (state->pending || WaitForSingleObject(state->closing, 10000) != WAIT_OBJECT_0) return;
  }
  CloseHandle(state->completed);
  CloseHandle(state->closing);
  delete state;
}

using request_handle = std::unique_ptr<async_state, decltype(&close_request)>;

// The outcome of a call on `state` that `started` (its return value): 0 once
// it completed, its error when it failed, ERROR_WINHTTP_TIMEOUT when it did
// not complete within `wait_ms`, and ERROR_WINHTTP_OPERATION_CANCELLED as
// soon as the run is interrupted. A call cut short is cancelled when its
// request is closed.
DWORD outcome(async_state& state, BOOL started, ULONGLONG wait_ms) {
  if (!started) return GetLastError();
  const ULONGLONG end = GetTickCount64() + wait_ms;
  state.pending = true;
  for (;;) {
    if (WaitForSingleObject(state.completed, 50) == WAIT_OBJECT_0) {
      state.pending = false;
      return state.error;
    }
    if (base::interrupting_signal()) return ERROR_WINHTTP_OPERATION_CANCELLED;
    if (GetTickCount64() >= end) return ERROR_WINHTTP_TIMEOUT;
  }
}

// The handles of one request and response, without following redirects,
// that the body is read through, and its head. They close in reverse
// order, the request before its session.
struct open_request {
  internet session{nullptr, &WinHttpCloseHandle};
  internet connection{nullptr, &WinHttpCloseHandle};
  request_handle get{nullptr, &close_request};
  answer_head head;  // its status the DWORD of WINHTTP_QUERY_FLAG_NUMBER, as wide as a long on Windows
};

// Sends the request for `address` through `x` and reads its head; returns
// why that failed, empty when it did not.
std::string send_request(const std::string& address, const get_request& request, const transfer_limits& limits,
                         open_request& x) {
  const std::wstring url = base::widen(request_address(address));
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return winhttp_error_text(GetLastError());
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    return base::message("only http and https addresses are fetched");
  const std::wstring scheme(parts.lpszScheme, parts.dwSchemeLength);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                            std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  const proxy_route route =
      route_for(url, scheme, host, scheme + L"://" + host + L":" + std::to_wstring(parts.nPort), limits);
  if (base::interrupting_signal()) return base::interruption();
  const bool named = route.access == WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  const std::wstring agent = base::widen(request.user_agent);
  x.session.reset(WinHttpOpen(
      agent.empty() ? nullptr : agent.c_str(), route.access, named ? route.proxy.c_str() : WINHTTP_NO_PROXY_NAME,
      named && !route.bypass.empty() ? route.bypass.c_str() : WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!x.session) return winhttp_error_text(GetLastError());
  // Windows 7 and 8 offer TLS 1.0 alone unless asked for more, and most
  // servers refuse it. A Windows that knows no TLS 1.3 refuses that flag,
  // one without its TLS update refuses 1.2 as well: then its default stays.
  for (DWORD protocols :
       {WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3, WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2})
    if (WinHttpSetOption(x.session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) break;
  // Resolving and connecting get connect_seconds each; the read loop measures stalls.
  const int connect_ms = static_cast<int>(limits.connect_seconds * 1000);
  const int stall_ms = static_cast<int>(limits.stall_seconds * 1000);
  if (!WinHttpSetTimeouts(x.session.get(), connect_ms, connect_ms, stall_ms, stall_ms))
    return winhttp_error_text(GetLastError());

  x.connection.reset(WinHttpConnect(x.session.get(), host.c_str(), parts.nPort, 0));
  if (!x.connection) return winhttp_error_text(GetLastError());
  x.get.reset(new async_state);
  x.get->request = WinHttpOpenRequest(x.connection.get(), L"GET", path.c_str(), L"HTTP/1.0", WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  const HINTERNET get = x.get->request;
  if (!get || !x.get->completed || !x.get->closing) return winhttp_error_text(GetLastError());
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(x.get.get());
  if (WinHttpSetStatusCallback(get, on_status,
                               WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                                   WINHTTP_CALLBACK_FLAG_SECURE_FAILURE | WINHTTP_CALLBACK_FLAG_RESOLVE_NAME,
                               0) == WINHTTP_INVALID_STATUS_CALLBACK ||
      !WinHttpSetOption(get, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context))
    return winhttp_error_text(GetLastError());
  // Redirects are followed by http_get() (net/http.cpp), the same way whatever the
  // WinHTTP version: which statuses, how many, and how a relative Location
  // resolves.
  DWORD no_cookies = WINHTTP_DISABLE_COOKIES, never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!WinHttpSetOption(get, WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies) ||
      !WinHttpSetOption(get, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never))
    return winhttp_error_text(GetLastError());
  // Credentials in http_proxy, as curl takes them; a string option's length
  // counts characters.
  if (named && !route.user.empty() &&
      (!WinHttpSetOption(get, WINHTTP_OPTION_PROXY_USERNAME, const_cast<wchar_t*>(route.user.c_str()),
                         static_cast<DWORD>(route.user.size())) ||
       !WinHttpSetOption(get, WINHTTP_OPTION_PROXY_PASSWORD, const_cast<wchar_t*>(route.password.c_str()),
                         static_cast<DWORD>(route.password.size()))))
    return winhttp_error_text(GetLastError());
  // WinHTTP's own time limits end these calls; the wait is only a backstop.
  const ULONGLONG backstop_ms = static_cast<ULONGLONG>(connect_ms) * 2 + static_cast<ULONGLONG>(stall_ms) + 5000;
  DWORD error =
      outcome(*x.get, WinHttpSendRequest(get, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, context),
              backstop_ms);
  if (!error) error = outcome(*x.get, WinHttpReceiveResponse(get, nullptr), backstop_ms);
  if (error) {
    if (base::interrupting_signal()) return base::interruption();
    // In curl's words, which Wine's WinHTTP has none of. The name it looked
    // up tells a proxy from the server, whichever way the proxy was chosen:
    // a server in the bypass list, or one a script sends direct, has none.
    if (error == ERROR_WINHTTP_NAME_NOT_RESOLVED) {
      const std::wstring_view name = x.get->resolving;
      return !name.empty() && name != host ? base::message("Could not resolve proxy: %s", base::narrow(name))
                                           : base::message("Could not resolve host: %s", base::narrow(host));
    }
    // No protocol in common: on Windows 7 TLS 1.2 needs switching on.
    if (error == ERROR_WINHTTP_SECURE_CHANNEL_ERROR ||
        (error == ERROR_WINHTTP_SECURE_FAILURE &&
         x.get->secure_failure == WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR))
      return base::message(
          "%s: the server and this Windows share no TLS version; TLS 1.2 is switched off "
          "in this Windows, and Microsoft's update KB3140245 with its setting turns it on",
          winhttp_error_text(error));
    return winhttp_error_text(error);
  }
  DWORD size = sizeof x.head.status;
  WinHttpQueryHeaders(get, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &x.head.status, &size, WINHTTP_NO_HEADER_INDEX);
  std::string refusal = read_head(get, x.head);
  if (!refusal.empty()) return refusal;
  if (is_followed_redirect(x.head.status)) x.head.location = header_text(get, WINHTTP_QUERY_LOCATION).value_or("");
  return {};
}

}  // namespace

void start_http() {
  // A proxy WinHTTP cannot use fails the run before it starts.
  environment_route(L"http");
  environment_route(L"https");
}

void stop_http() noexcept {}

exchange_outcome exchange(const std::string& address, const get_request& request, const transfer_limits& limits,
                          const body_sink& sink, progress& shown) {
  exchange_outcome out;
  open_request x;
  out.failure = send_request(address, request, limits, x);
  out.status = x.head.status;
  if (!out.failure.empty()) return out;
  const body_plan plan = plan_body(x.head, request.error_status_fails);
  if (plan.redirect) {
    out.location = x.head.location;
    return out;
  }
  if (!plan.refusal.empty()) {
    out.failure = plan.refusal;
    return out;
  }
  // The rate and the time left count from the body's first wait, not from
  // the proxy lookup, the connection and the hops before it.
  shown.started = std::chrono::steady_clock::now();
  const HINTERNET get = x.get->request;
  const std::optional<std::int64_t> length = plan.length;
  out.length = length;
  std::int64_t& received = out.received;
  // The stall rule of libcurl, measured here: fewer bytes than the limit's
  // seconds (one a second) over that many seconds fail the transfer. Each
  // read waits no longer than the window has left.
  const std::string too_slow =
      base::message("timed out: Operation too slow. Less than 1 bytes/sec transferred the last %s seconds",
                    std::to_string(limits.stall_seconds));
  const ULONGLONG stall_ms = static_cast<ULONGLONG>(limits.stall_seconds) * 1000;
  ULONGLONG window_start = GetTickCount64();
  std::int64_t window_bytes = 0;
  for (;;) {
    if (base::interrupting_signal()) {
      out.failure = base::interruption();
      return out;
    }
    // The body ends at its length, as libcurl ends it: what comes after is no part of it.
    if (length && received >= *length) break;
    const ULONGLONG now = GetTickCount64();
    if (received - window_bytes >= limits.stall_seconds) {
      window_start = now;
      window_bytes = received;
    } else if (now - window_start >= stall_ms) {
      out.failure = too_slow;
      return out;
    }
    // A wait for data that does not complete within what the window has
    // left is a stall; the destructors cancel it. Only what is there is read
    // then: a read larger than that may wait inside WinHTTP (Wine's does,
    // for the whole buffer), where Ctrl-C cannot reach it.
    x.get->error = 0;
    x.get->bytes = 0;
    DWORD error = outcome(*x.get, WinHttpQueryDataAvailable(get, nullptr), stall_ms - (now - window_start));
    if (!error && x.get->bytes > 0) {
      DWORD available = std::min(x.get->bytes, read_bytes);
      if (length) available = static_cast<DWORD>(std::min<std::int64_t>(available, *length - received));
      x.get->bytes = 0;
      error = outcome(*x.get, WinHttpReadData(get, x.get->buffer.data(), available, nullptr),
                      stall_ms - std::min(stall_ms, GetTickCount64() - window_start));
    }
    if (error) {
      if (base::interrupting_signal())
        out.failure = base::interruption();
      else
        out.failure = error == ERROR_WINHTTP_TIMEOUT ? too_slow : winhttp_error_text(error);
      return out;
    }
    const DWORD got = x.get->bytes;
    if (got == 0) break;
    if (sink.write(x.get->buffer.data(), 1, got, sink.context) != got) {
      out.sink_stopped = true;
      out.failure = base::message("writing failed");
      return out;
    }
    received += got;
    update_progress(shown, received, length.value_or(0));
  }
  return out;
}

}  // namespace deckfetch::net
