#include "net/http.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "base/failure.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "net/certificate_check.h"
#include "net/content_decoding.h"
#include "net/content_length.h"
#include "net/curl_reason.h"
#include "net/exchange.h"
#include "net/progress.h"
#include "net/request_address.h"
#include "net/request_proxy.h"
#include "net/status.h"
#include "net/tls_end.h"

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
  CURL* curl = nullptr;
  bool download = false;
  answer_head head;
  bool in_head = false;  // its status line came, its blank line has not
  bool judged = false;  // the final head was read to its blank line and judged
  std::int64_t head_bytes = 0;  // of its head, the status line's and those before it
  std::string last_line;  // of its head, as far as libcurl passed it on
  std::string field;  // the header field being read, its folded lines joined on
  bool field_folded = false;  // a folded line of it held more than blanks
  bool has_location = false;  // the first Location stands, as WinHTTP takes it
  bool has_retry_after = false;
  body_plan plan;  // ended: a redirect to follow, or plan.refusal
  bool decoded = false;  // a page whose body is undone from its Content-Encoding
  content_decoding decoding;
};

// The sink, counting what it takes of the body as it came; nothing reaches
// it before the head is judged.
struct counted_sink {
  const body_sink* sink;
  response* head;
  std::int64_t received = 0;
  bool stopped = false;  // it took less than it was given
};

size_t on_body(char* data, size_t size, size_t count, void* context) noexcept {
  auto* counted = static_cast<counted_sink*>(context);
  if (!counted->head->judged) return 0;
  if (counted->head->decoded) {
    if (!decode(counted->head->decoding, data, size * count, *counted->sink)) {
      counted->stopped = counted->head->decoding.refusal.empty();
      return 0;
    }
    counted->received += static_cast<std::int64_t>(size * count);
    return size * count;
  }
  const size_t taken = counted->sink->write(data, size, count, counted->sink->context);
  counted->received += static_cast<std::int64_t>(taken);
  counted->stopped = taken != size * count;
  return taken;
}

void append_value(std::optional<std::string>& values, std::string_view value) {
  if (values)
    values->append(", ");
  else
    values.emplace();
  values->append(value);
}

// Takes the whole header field `line` (its folded lines joined on, some
// of them `folded` with more than blanks) into the head; false when it is
// none, or a Transfer-Encoding libcurl reads otherwise.
bool take_field(response& r, std::string_view line, bool folded) {
  if (!is_header_field(line)) {
    r.plan.refusal = no_header_field(line);
    return false;
  }
  if (const std::optional<std::string_view> length = header_value(line, "Content-Length")) {
    r.head.content_lengths.emplace_back(*length);
  } else if (const std::optional<std::string_view> coding = header_value(line, "Transfer-Encoding")) {
    // libcurl frames the body by the first line's codings alone.
    if (folded) {
      r.plan.refusal = folded_transfer_encoding(*coding);
      return false;
    }
    append_value(r.head.transfer_encoding, *coding);
  } else if (const std::optional<std::string_view> content = header_value(line, "Content-Encoding")) {
    append_value(r.head.content_encoding, *content);
  } else if (const std::optional<std::string_view> retry = header_value(line, "Retry-After")) {
    if (!r.has_retry_after) r.head.retry_after.emplace(*retry);
    r.has_retry_after = true;
  } else if (const std::optional<std::string_view> location = header_value(line, "Location")) {
    if (!r.has_location) r.head.location.assign(*location);
    r.has_location = true;
  }
  return true;
}

// Judges the final head at its blank line; false when the transfer ends
// there, before a byte of the body is read.
bool judge_head(response& r) {
  r.plan = plan_body(r.head, r.download);
  if (r.plan.redirect || !r.plan.refusal.empty()) return false;
  if (!r.download && r.head.content_encoding && r.head.status != 204 && r.head.status != 304) {
    if (const std::optional<std::string> coding = unknown_coding(*r.head.content_encoding, decoded_codings())) {
      r.plan.refusal = undecodable_coding(*coding);
      return false;
    }
    r.decoding = start_decoding(*r.head.content_encoding);
    if (!r.decoding.refusal.empty()) {
      r.plan.refusal = r.decoding.refusal;
      return false;
    }
    r.decoded = true;
  }
  r.judged = true;
  return true;
}

// Reads each header line of the response. The status is the one libcurl
// acts on (CURLINFO_RESPONSE_CODE, read from the status line before it is
// passed on), and a status line the program reads otherwise ends the
// transfer; so does a line that is no header field, once its folded lines
// are joined on, or a head past largest_head. An interim answer (1xx but
// 101) is read past, as libcurl reads it. Once the final headers are
// complete, a redirect to follow, a status the request refuses, or a length
// that is none, ends the transfer before a byte of the body is read: such a
// body may never end, or end anywhere.
size_t on_header(char* data, size_t size, size_t count, void* context) noexcept {
  const std::string_view line(data, size * count);
  auto* r = static_cast<response*>(context);
  if (r->judged) return size * count;  // the trailer fields of a chunked body
  try {
    const bool blank_line = line == "\r\n" || line == "\n";
    // Counted as libcurl counts it, which checks its count only once a line is passed on.
    r->head_bytes += static_cast<std::int64_t>(line.size());
    if (r->head_bytes > largest_head) {
      r->plan.refusal = head_too_large();
      return 0;
    }
    if (!r->in_head) {
      // libcurl passes a head's first line on only once it read a status from it.
      long code = 0;
      if (curl_easy_getinfo(r->curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) code = 0;
      if (status_of(line) != std::optional<long>(code) || code < 100) {
        r->plan.refusal = unreadable_status_line(line);
        return 0;
      }
      r->in_head = true;
      r->head = {};
      r->head.status = code;
      r->has_location = r->has_retry_after = false;
      r->field.clear();
      r->field_folded = false;
    } else if (continues_field(line) && !blank_line) {
      if (r->field.empty()) {
        r->plan.refusal = no_header_field(line);
        return 0;
      }
      r->field = unfolded(r->field, line);
      r->field_folded = r->field_folded || line.find_first_not_of(" \t\r\n") != std::string_view::npos;
    } else {
      if (!r->field.empty() && !take_field(*r, r->field, r->field_folded)) return 0;
      r->field.assign(blank_line ? std::string_view() : line);
      r->field_folded = false;
    }
    r->last_line.assign(line);
    if (blank_line) {
      r->in_head = false;
      const bool interim = r->head.status < 200 && r->head.status != 101;
      if (!interim && !judge_head(*r)) return 0;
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
  bool close_notify = false;  // outlives the handle, whose TLS context points here
  // Each hop a request of its own, set up alike, so that libcurl follows
  // nothing itself, on a connection of its own that ends with it.
  handle curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    outcome.failure = base::message("cannot start a libcurl transfer");
    return outcome;
  }
  const std::string wire_address = request_address(address);
  char buffer[CURL_ERROR_SIZE] = "";
  response r;
  r.curl = curl.get();
  r.download = request.error_status_fails;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, wire_address.c_str());
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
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
  // No coding is asked for; a download is stored as it came, and a page is
  // decoded here (net/content_decoding.h), where a cut coding is told.
  curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  const bool secure = wire_address.size() > 8 && curl_strnequal(wire_address.c_str(), "https://", 8);
  const std::string unwatched = secure ? watch_tls_end(c, &close_notify) : std::string();
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
  counted_sink counted{&sink, &r};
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
  const bool bodyless = r.head.status == 204 || r.head.status == 304;
  const auto after_last_line = [&](const std::string& why) {
    const std::string_view last = std::string_view(r.last_line).substr(0, r.last_line.find_first_of("\r\n"));
    return base::message("the answer's head cannot be read after \"%s\": %s", quotable(last), why);
  };
  if (check.refused) {
    outcome.failure =
        check.refusal.empty() ? base::message("the site's certificate could not be checked") : check.refusal;
  } else if (!r.plan.refusal.empty()) {
    outcome.failure = r.plan.refusal;
  } else if (!r.decoding.refusal.empty()) {
    outcome.failure = r.decoding.refusal;
  } else if (code == CURLE_WEIRD_SERVER_REPLY && r.in_head) {
    // libcurl ends a head at a line it cannot read (no colon, a Content-Length
    // it cannot parse) before it passes the line on: the line before names
    // where, libcurl's words what.
    outcome.failure = after_last_line(reason_for(c, code, buffer));
  } else if (code == CURLE_BAD_FUNCTION_ARGUMENT && r.in_head) {
    // So does its store of header fields, for a folded line with no field
    // before it to continue.
    outcome.failure = after_last_line(base::message("the line after it is folded onto no header field"));
  } else if (code == CURLE_OUT_OF_MEMORY && !r.judged && !r.plan.redirect) {
    // libcurl's buffer for one line of a head stops at its bound, and says no more.
    outcome.failure = head_line_too_large();
  } else if (r.plan.redirect) {
    outcome.location = r.head.location;
  } else if (code != CURLE_OK && !(code == CURLE_PARTIAL_FILE && r.plan.length && outcome.received < *r.plan.length)) {
    // A body shorter than its length fails in our words (http_get).
    outcome.failure = reason_for(c, code, buffer);
  } else if (!r.judged) {
    outcome.failure = base::message("the answer ended inside its head");
  } else if (secure && !r.plan.length && !r.head.transfer_encoding && !bodyless && !close_notify) {
    // Only the server's close_notify tells such a body's end from a cut.
    outcome.failure = unwatched;
    if (unwatched.empty())
      outcome.failure = base::message(
          "the TLS connection ended without the server's close_notify: the body, which has no length, may be cut "
          "short");
  } else if (r.decoded && code == CURLE_OK) {
    outcome.failure = unfinished_decoding(r.decoding);
  }
  return outcome;
}

}  // namespace deckfetch::net
