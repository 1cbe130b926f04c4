#include "net/tls_end.h"

#include <string_view>

#include <openssl/ssl.h>

#include "base/messages.h"

namespace deckfetch::net {

namespace {

// OpenSSL tells of every alert it reads; the connection's context holds
// where to note a close_notify.
void on_tls_state(const SSL* ssl, int where, int value) {
  if ((where & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT || (value & 0xFF) != SSL_AD_CLOSE_NOTIFY) return;
  if (auto* seen = static_cast<bool*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)))) *seen = true;
}

CURLcode on_tls_context(CURL*, void* context, void* close_notify) noexcept {
  auto* ctx = static_cast<SSL_CTX*>(context);
  // libcurl 7.88 reads a bare close through its own BIO as an end without
  // an error whatever this says; a libcurl that reads it as OpenSSL 3 does
  // fails it ("unexpected eof while reading") once the option is off.
  SSL_CTX_clear_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_app_data(ctx, close_notify);
  SSL_CTX_set_info_callback(ctx, on_tls_state);
  return CURLE_OK;
}

}  // namespace

std::string watch_tls_end(CURL* curl, bool* close_notify) {
  const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
  const std::string_view backend = version && version->ssl_version ? version->ssl_version : "";
  if (backend.substr(0, 8) != "OpenSSL/")
    return base::message("this libcurl's TLS (%s) cannot tell a whole https body without a length from a cut one",
                         backend.empty() ? std::string("none") : std::string(backend));
  if (curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, on_tls_context) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, close_notify) != CURLE_OK)
    return base::message("this libcurl cannot watch the end of a TLS connection");
  return {};
}

}  // namespace deckfetch::net
