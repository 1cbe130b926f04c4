// net/http.h: one HTTP GET, set up alike for pages and downloads, through
// libcurl, and the bounds it keeps to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace deckfetch::net {

// The bounds on every page fetch and download: `connect_seconds` (30) to
// resolve and connect;
// `stall_seconds` (60) at less than a byte a second; `max_redirects` (5)
// followed.
struct transfer_limits {
  long connect_seconds = 30;
  long stall_seconds = 60;
  long max_redirects = 5;
};

// Whether `address` starts with "http://" or "https://", in any case: an
// address the HTTP client fetches.
bool is_http_address(std::string_view address);

// Where the body goes as it arrives. `write` follows libcurl's write
// callback: it returns `size * count` to go on, anything else to stop the
// transfer, after putting the reason in `*error`.
struct body_sink {
  size_t (*write)(char* data, size_t size, size_t count, void* context);
  void* context;
  const std::string* error;
  // `*error` is a whole failure of its own (storing the body, not the
  // transfer, failed), said without the transfer's address.
  bool error_is_whole = false;
};

// Sets up the HTTP client for the run, once, before any transfer; throws
// failure when it cannot. stop_http() ends it.
void start_http();
void stop_http() noexcept;

struct get_request {
  std::string user_agent;  // none sent when empty
  // A download: a final status but 200 and 203 fails it (net/status.h), and
  // its body is stored as it came, never decoded. A page is decoded from the
  // Content-Encoding it came in, and fails on the statuses of a site that
  // turns it away (is_refused_page_status).
  bool error_status_fails = false;
  std::string progress_name;  // a progress line on a terminal when set
  std::string progress_where;  // where the run is, before the name
};

// GETs `address` into `sink` in an HTTP/1.1 request of its own (a
// connection of its own), following redirects as net/redirect.h judges them.
// Throws failure "`doing` `address`: reason" past `limits`, on interruption,
// on a failed transfer, on a head it does not read (a status line, a line
// that is no header field, a head past largest_head), on a Content-Length
// that length_announced() refuses, on fewer bytes than it announced, on a
// chunked body without its last chunk, on an https body without a length
// that ends without the server's close_notify, on a page whose compressed
// data does not end where its body does (net/content_decoding.h), on what a
// download or a page refuses, and on a sink that stops it (its `*error`
// alone when that is whole). A body is taken as far as its length. Returns
// the final answer's status.
long http_get(const std::string& address, const get_request& request, const transfer_limits& limits,
              const body_sink& sink, const std::string& doing);

}  // namespace deckfetch::net
