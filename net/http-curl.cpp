#include "net/http.h"

#include <curl/curl.h>

#include <memory>
#include <string_view>

#include "base/failure.h"
#include "base/interrupt.h"
#include "net/progress.h"
#include "net/request_address.h"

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

// The Location of the latest response, kept for the words of a redirect
// that is refused.
size_t note_location(char* data, size_t size, size_t count, void* context) noexcept {
  const std::string_view line(data, size * count);
  auto* location = static_cast<std::string*>(context);
  constexpr std::string_view name = "location:";
  try {
    if (line.substr(0, 5) == "HTTP/") location->clear();
    if (line.size() > name.size() && curl_strnequal(line.data(), name.data(), name.size())) {
      std::string_view value = line.substr(name.size());
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
      location->assign(value);
    }
  } catch (...) {  // out of memory: the words lose the Location, nothing more
  }
  return size * count;
}

std::string reason_for(CURLcode code, const char* buffer, const body_sink& sink, const std::string& location) {
  if (code == CURLE_ABORTED_BY_CALLBACK && base::interrupting_signal())
    return base::interruption();
  if (code == CURLE_WRITE_ERROR && sink.error && !sink.error->empty()) return *sink.error;
  std::string why = buffer[0] ? buffer : curl_easy_strerror(code);
  if (code == CURLE_OPERATION_TIMEDOUT && why.find("timed out") == std::string::npos)
    why = "timed out: " + why;
  if (code == CURLE_TOO_MANY_REDIRECTS) why = "too many redirects: " + why;
  if (code == CURLE_UNSUPPORTED_PROTOCOL && !location.empty())
    why = "redirect to another scheme: " + location;
  return why;
}

}  // namespace

void start_http() {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw base::failure("cannot start libcurl");
}

void stop_http() noexcept { curl_global_cleanup(); }

void http_get(const std::string& address, const get_request& request, const base::transfer_limits& limits,
              const body_sink& sink, const std::string& doing) {
  base::throw_if_interrupted(doing + " " + address);
  handle curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw base::failure(doing + " " + address + ": cannot start a libcurl transfer");
  const std::string wire_address = request_address(address);
  char buffer[CURL_ERROR_SIZE] = "";
  progress shown = start_progress(request.progress_name, request.progress_where);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, wire_address.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, buffer);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, receive_buffer_bytes);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &shown);
  if (!request.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  if (request.error_status_fails) curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  std::string location;
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, note_location);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &location);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, sink.write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, sink.context);

  const CURLcode code = curl_easy_perform(c);
  end_progress(shown);
  if (code != CURLE_OK) throw base::failure(doing + " " + address + ": " + reason_for(code, buffer, sink, location));
}

}  // namespace deckfetch::net
