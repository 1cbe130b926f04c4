#include "net/curl_reason.h"

#include <optional>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "net/socket_error.h"

namespace deckfetch::net {

namespace {

// libcurl's words (7.88, with OpenSSL or Schannel) for each failure, "%s" standing for what varies,
// and the message that translates them when that is not the same words;
// the first that matches is taken. Time-outs read as the HTTP client
// writes them (net/http-curl.cpp).
struct known_text {
  CURLcode code;
  const char* libcurl_words;
  const char* english = nullptr;
};

const known_text known_texts[] = {
    {CURLE_COULDNT_RESOLVE_HOST, base::message_id("Could not resolve host: %s")},
    {CURLE_COULDNT_RESOLVE_PROXY, base::message_id("Could not resolve proxy: %s")},
    {CURLE_COULDNT_CONNECT,
     base::message_id("Failed to connect to %s port %s after %s ms: Couldn't connect to server")},
    {CURLE_OPERATION_TIMEDOUT, base::message_id("Resolving timed out after %s milliseconds")},
    {CURLE_OPERATION_TIMEDOUT, base::message_id("Connection timed out after %s milliseconds")},
    {CURLE_OPERATION_TIMEDOUT,
     base::message_id("timed out: Failed to connect to %s port %s after %s ms: Timeout was reached")},
    {CURLE_OPERATION_TIMEDOUT,
     base::message_id("timed out: Operation too slow. Less than 1 bytes/sec transferred the last %s seconds")},
    {CURLE_OPERATION_TIMEDOUT, base::message_id("timed out: SSL connection timeout")},
    {CURLE_OPERATION_TIMEDOUT, "timed out: SSL/TLS connection timeout", "timed out: SSL connection timeout"},
    {CURLE_OPERATION_TIMEDOUT, base::message_id("timed out: Proxy CONNECT aborted due to timeout")},
    {CURLE_SSL_CONNECT_ERROR, "%s", base::message_id("no secure connection (TLS) could be made: %s")},
    {CURLE_PEER_FAILED_VERIFICATION, base::message_id("SSL certificate problem: certificate has expired")},
    {CURLE_PEER_FAILED_VERIFICATION, base::message_id("SSL certificate problem: certificate is not yet valid")},
    {CURLE_PEER_FAILED_VERIFICATION, base::message_id("SSL certificate problem: self-signed certificate")},
    {CURLE_PEER_FAILED_VERIFICATION,
     base::message_id("SSL certificate problem: self-signed certificate in certificate chain")},
    {CURLE_PEER_FAILED_VERIFICATION,
     base::message_id("SSL certificate problem: unable to get local issuer certificate")},
    {CURLE_PEER_FAILED_VERIFICATION,
     base::message_id("SSL: no alternative certificate subject name matches target host name '%s'")},
    {CURLE_PEER_FAILED_VERIFICATION, base::message_id("SSL certificate problem: %s")},
    {CURLE_PARTIAL_FILE, base::message_id("transfer closed with %s bytes remaining to read")},
    {CURLE_PARTIAL_FILE, base::message_id("transfer closed with outstanding read data remaining")},
    {CURLE_GOT_NOTHING, base::message_id("Empty reply from server")},
    {CURLE_RECV_ERROR, base::message_id("Recv failure: %s")},
    // Schannel's end of a TLS connection without close_notify
    {CURLE_RECV_ERROR, base::message_id("Failure when receiving data from the peer")},
    {CURLE_SEND_ERROR, base::message_id("Send failure: %s")},
};

// What each "%s" of `format` stands for in `text`, each the shortest that
// lets the rest match; nothing when `text` does not read so or a part is
// empty.
std::optional<std::vector<std::string_view>> parts_of(std::string_view format, std::string_view text) {
  std::vector<std::string_view> literals;
  for (size_t at; (at = format.find("%s")) != std::string_view::npos; format.remove_prefix(at + 2))
    literals.push_back(format.substr(0, at));
  literals.push_back(format);
  if (text.substr(0, literals[0].size()) != literals[0]) return std::nullopt;
  std::vector<std::string_view> parts;
  size_t from = literals[0].size();
  for (size_t i = 1; i < literals.size(); ++i) {
    const std::string_view literal = literals[i];
    const bool last = i + 1 == literals.size();
    size_t at = std::string_view::npos;
    if (!last)
      at = text.find(literal, from + 1);
    else if (text.size() >= from + literal.size() && text.substr(text.size() - literal.size()) == literal)
      at = text.size() - literal.size();
    if (at == std::string_view::npos || at <= from) return std::nullopt;
    parts.push_back(text.substr(from, at - from));
    from = at + literal.size();
  }
  if (from != text.size()) return std::nullopt;
  return parts;
}

}  // namespace

std::string curl_reason(CURLcode code, const std::string& libcurl_text, long os_error) {
  // libcurl names no cause for a connection that failed; the system's error
  // does, where the wait says nothing. A wait that ran out stays a wait.
  if (code == CURLE_COULDNT_CONNECT && os_error != 0 && !is_connection_timed_out(os_error)) {
    const auto parts =
        parts_of("Failed to connect to %s port %s after %s ms: Couldn't connect to server", libcurl_text);
    if (parts) {
      const std::string host((*parts)[0]), port((*parts)[1]);
      if (is_connection_refused(os_error))
        return base::message("could not connect to %s port %s: %s", host, port, base::message("connection refused"));
      return base::message("could not connect to %s port %s: %s", host, port, socket_error_words(os_error));
    }
  }
  for (const known_text& known : known_texts) {
    if (known.code != code) continue;
    const auto parts = parts_of(known.libcurl_words, libcurl_text);
    if (!parts) continue;
    const char* english = known.english ? known.english : known.libcurl_words;
    if (!base::is_translated(english)) break;
    return base::fill_in(base::translation(english), parts->data(), parts->size());
  }
  return libcurl_text;
}

}  // namespace deckfetch::net
