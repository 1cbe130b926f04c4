#include "net/http.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "base/failure.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "net/certificate_check.h"
#include "net/content_length.h"
#include "net/curl_reason.h"
#include "net/exchange.h"
#include "net/progress.h"
#include "net/request_address.h"
#include "net/request_proxy.h"

namespace deckfetch::net {

namespace {

using handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Large reads keep downloads at the speed of the network; libcurl's 16 KiB
// default costs a quarter of it on loopback.
constexpr long receive_buffer_bytes = 512 * 1024;

int on_progress(void* context, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) noexcept {
  if (base::interrupting_signal()) return 1;
  update_progress(*static_cast<progress*>(context), received, total);
  return 0;
}

// What the headers of one response said, and whether the transfer was
// ended after them because the body is not wanted. libcurl's own reading of
// the length (the leading digits of the last header) never decides.
struct response {
  bool download = false;
  answer_head head;
  bool in_head = false;  // its status line came, its blank line has not
  std::int64_t head_bytes = 0;  // of its head, the status line's and those before it
  std::string last_line;  // of its head, as far as libcurl passed it on
  bool has_location = false;  // the first Location stands, as WinHTTP takes it
  body_plan plan;  // ended: a redirect to follow, or plan.refusal
};

// The sink, counting what it takes.
struct counted_sink {
  const body_sink* sink;
  std::int64_t received = 0;
  bool stopped = false;  // it took less than it was given
};

size_t on_body(char* data, size_t size, size_t count, void* context) noexcept {
  auto* counted = static_cast<counted_sink*>(context);
  const size_t taken = counted->sink->write(data, size, count, counted->sink->context);
  counted->received += static_cast<std::int64_t>(taken);
  counted->stopped = taken != size * count;
  return taken;
}

long status_of(std::string_view line) {
  const size_t blank = line.find(' ');
  long status = 0;
  for (size_t i = blank == std::string_view::npos ? line.size() : blank + 1;
       i < line.size() && i < blank + 4 && line[i] >= '0' && line[i] <= '9'; ++i)
    status = status * 10 + (line[i] - '0');
  return status;
}

// Reads each header line of the response: a line that is no header field,
// or a head past largest_head, ends the transfer. Once its headers are
// complete, a redirect to follow, a status the request refuses, or a length
// that is none, ends the transfer before a byte of the body is read: such a
// body may never end, or end anywhere.
size_t on_header(char* data, size_t size, size_t count, void* context) noexcept {
  const std::string_view line(data, size * count);
  auto* r = static_cast<response*>(context);
  constexpr std::string_view name = "location:";
  try {
    const bool blank_line = line == "\r\n" || line == "\n";
    // Counted as libcurl counts it, which checks its count only once a line is passed on.
    r->head_bytes += static_cast<std::int64_t>(line.size());
    if (r->head_bytes > largest_head) {
      r->plan.refusal = head_too_large();
      return 0;
    }
    if (!r->in_head && line.substr(0, 5) == "HTTP/") {
      r->in_head = true;
      r->head = {status_of(line), {}, {}, {}};
      r->has_location = false;
    } else if (!blank_line && !is_header_field(line)) {
      r->plan.refusal = no_header_field(line);
      return 0;
    } else if (const std::optional<std::string_view> length = header_value(line, "Content-Length")) {
      r->head.content_lengths.emplace_back(*length);
    } else if (const std::optional<std::string_view> coding = header_value(line, "Transfer-Encoding")) {
      if (r->head.transfer_encoding)
        r->head.transfer_encoding->append(", ");
      else
        r->head.transfer_encoding.emplace();
      r->head.transfer_encoding->append(*coding);
    } else if (!r->has_location && line.size() > name.size() && curl_strnequal(line.data(), name.data(), name.size())) {
      r->has_location = true;
      std::string_view value = line.substr(name.size());
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() &&
             (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      r->head.location.assign(value);
    }
    r->last_line.assign(line);
    if (blank_line) r->in_head = false;
    if (blank_line && r->head.status >= 200) {
      r->plan = plan_body(r->head, r->download);
      if (r->plan.redirect || !r->plan.refusal.empty()) return 0;
    }
  } catch (...) {  // out of memory: the transfer ends, without a reason of its own
    return 0;
  }
  return size * count;
}

// The TLS peer, checked once the connection is made and before the request
// goes out (net/certificate_check.h); a refusal ends the transfer.
struct peer_check {
  CURL* curl;
  const std::string* address;
  bool refused = false;
  std::string refusal;  // why, when it was refused and could be said
};

int on_connected(void* context, char*, char*, int, int) noexcept {
  auto* check = static_cast<peer_check*>(context);
  try {
    check->refusal = certificate_refusal(check->curl, *check->address);
    check->refused = !check->refusal.empty();
  } catch (...) {  // out of memory: refused all the same
    check->refused = true;
  }
  return check->refused ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

std::string reason_for(CURL* curl, CURLcode code, const char* buffer) {
  if (code == CURLE_ABORTED_BY_CALLBACK && base::interrupting_signal()) return base::interruption();
  std::string why = buffer[0] ? buffer : curl_easy_strerror(code);
  if (code == CURLE_OPERATION_TIMEDOUT && why.find("timed out") == std::string::npos) why = "timed out: " + why;
  long os_error = 0;
  if (curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error) != CURLE_OK) os_error = 0;
  return curl_reason(code, why, static_cast<int>(os_error));
}

}  // namespace

void start_http() {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw base::failure(base::message("cannot start libcurl"));
}

void stop_http() noexcept { curl_global_cleanup(); }

exchange_outcome exchange(const std::string& address, const get_request& request, const transfer_limits& limits,
                          const body_sink& sink, progress& shown) {
  exchange_outcome outcome;
  // Each hop a request of its own, set up alike, so that libcurl follows
  // nothing itself.
  handle curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    outcome.failure = base::message("cannot start a libcurl transfer");
    return outcome;
  }
  const std::string wire_address = request_address(address);
  char buffer[CURL_ERROR_SIZE] = "";
  response r;
  r.download = request.error_status_fails;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, wire_address.c_str());
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, buffer);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, receive_buffer_bytes);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &shown);
  if (!request.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
  counted_sink counted{&sink};
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &counted);
  // TLS 1.2 and later, which Windows 7 and 8 offer only when asked.
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  peer_check check{c, &wire_address, false, {}};
  curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, on_connected);
  curl_easy_setopt(c, CURLOPT_PREREQDATA, &check);
  set_request_proxy(c, wire_address, limits);

  const CURLcode code = curl_easy_perform(c);
  outcome.status = r.head.status;
  outcome.length = r.plan.length;
  outcome.received = counted.received;
  outcome.sink_stopped = counted.stopped;
  if (check.refused) {
    outcome.failure =
        check.refusal.empty() ? base::message("the site's certificate could not be checked") : check.refusal;
  } else if (!r.plan.refusal.empty()) {
    outcome.failure = r.plan.refusal;
  } else if (code == CURLE_WEIRD_SERVER_REPLY && r.in_head) {
    // libcurl ends a head at a line it cannot read (no colon, folded onto
    // the status line, a Content-Length it cannot parse) before it passes the
    // line on: the line before names where, libcurl's words what.
    outcome.failure =
        base::message("the answer's head cannot be read after \"%s\": %s",
                      quotable(std::string_view(r.last_line).substr(0, r.last_line.find_first_of("\r\n"))),
                      reason_for(c, code, buffer));
  } else if (r.plan.redirect) {
    outcome.location = r.head.location;
  } else if (code != CURLE_OK && !(code == CURLE_PARTIAL_FILE && r.plan.length && counted.received < *r.plan.length)) {
    // A body shorter than its length fails in our words (http_get).
    outcome.failure = reason_for(c, code, buffer);
  }
  return outcome;
}

}  // namespace deckfetch::net
