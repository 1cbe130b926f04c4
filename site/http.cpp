/*
 * Fetches one address through a libcurl easy handle, hands the body to the caller's sink, and
 * throws failure on any error. The handle sits in a unique_ptr, so it is cleaned up on every
 * return and throw. Options come from the request and the limits, and then the one perform call
 * runs the transfer.
 */
#include "site/http.h"

#include <curl/curl.h>

#include <memory>

#include "failure.h"

namespace deckfetch::site {

namespace {

using handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Large reads keep downloads at the speed of the network; libcurl's 16 KiB
// default costs a quarter of it on loopback.
constexpr long receive_buffer_bytes = 512 * 1024;

}  // namespace

void http_get(const std::string& address, const get_request& request, const transfer_limits& limits,
              const body_sink& sink, const std::string& doing) {
  handle curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw failure(doing + " " + address + ": cannot start a libcurl transfer");
  // Must outlive curl_easy_perform, so it lives on this frame; starting empty lets an unfilled
  // buffer fall back to curl_easy_strerror.
  char reason[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, reason);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  // One byte per second: the transfer aborts once stall_seconds pass with less than that arriving.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, receive_buffer_bytes);
  if (!request.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  if (request.error_status_fails) curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, sink.write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, sink.context);

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return;
  std::string why = reason[0] ? reason : curl_easy_strerror(code);
  // A sink that stops the transfer can leave its reason in sink.error, and that says more than
  // libcurl's generic write error.
  if (code == CURLE_WRITE_ERROR && sink.error && !sink.error->empty()) why = *sink.error;
  throw failure(doing + " " + address + ": " + why);
}

}  // namespace deckfetch::site
