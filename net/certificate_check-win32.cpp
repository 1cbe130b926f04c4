/*
 * Checks a TLS server certificate with Windows' own chain engine, for connections that libcurl
 * made through Schannel. certificate_refusal first takes the https host from the address and gets
 * the Schannel security context from libcurl. It then requires TLS 1.2 or 1.3, builds the chain
 * from the peer's certificate and the certificates the server sent, and runs the SSL policy
 * against the host name. When any step cannot be carried out, the result is a refusal saying the
 * certificate could not be checked. policy_words turns a policy error code into the user's words,
 * with the code in hex.
 */
#include "net/certificate_check.h"

#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <wincrypt.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/messages.h"
#include "base/utf16-win32.h"

namespace deckfetch::net {

namespace {

using url_handle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The lower-case host of `address` when it is an https one; empty otherwise.
std::string https_host(const std::string& address) {
  // The handle frees the parsed URL on every return path.
  const url_handle url(curl_url(), &curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return {};
  // Copies one part out and frees libcurl's copy. A part that is absent or cannot be read gives an
  // empty string.
  const auto part = [&](CURLUPart which) {
    char* text = nullptr;
    std::string value;
    if (curl_url_get(url.get(), which, &text, 0) == CURLUE_OK && text) value = text;
    curl_free(text);
    return value;
  };
  const std::string scheme = part(CURLUPART_SCHEME);
  if (scheme != "https") return {};
  std::string host = part(CURLUPART_HOST);
  // An IPv6 host comes back bracketed, as "[::1]", and is passed on as "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return host;
}

// The words for what the SSL policy found, with its number.
std::string policy_words(DWORD error) {
  const char* english = nullptr;
  switch (error) {
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
    case static_cast<DWORD>(CERT_E_UNTRUSTEDTESTROOT):
    case static_cast<DWORD>(CERT_E_UNTRUSTEDCA):
    case static_cast<DWORD>(CERT_E_CHAINING):
    case static_cast<DWORD>(TRUST_E_CERT_SIGNATURE):  // Wine's for a self-signed one
      english = base::message_id("the site's certificate is not from a trusted authority");
      break;
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
      english = base::message_id("the site's certificate is for another host name");
      break;
    case static_cast<DWORD>(CERT_E_EXPIRED):
    case static_cast<DWORD>(CERT_E_VALIDITYPERIODNESTING):
      english = base::message_id("the site's certificate has expired or is not yet valid");
      break;
    default:
      english = base::message_id("the site's certificate is not valid");
      break;
  }
  char number[16];
  // "0x" plus eight hex digits plus the terminator is 11 bytes, which fits in 16.
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(error));
  return base::message("%s (Windows error %s)", base::translation(english), number);
}

}  // namespace

std::string certificate_refusal(CURL* curl, const std::string& address) {
  const std::string host = https_host(address);
  // An http address, or one libcurl cannot parse, gets no check here and no refusal.
  if (host.empty()) return {};
  const auto unchecked = [] { return base::message("the site's certificate could not be checked"); };
  curl_tlssessioninfo* session = nullptr;
  // Any TLS backend other than Schannel, or a missing context, ends as "could not be checked"
  // rather than as passed.
  if (curl_easy_getinfo(curl, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session ||
      session->backend != CURLSSLBACKEND_SCHANNEL || !session->internals)
    return unchecked();
  auto* context = static_cast<CtxtHandle*>(session->internals);
  // TLS 1.2 and later, as asked: Wine's Schannel (Wine 10's at least) makes
  // a TLS 1.0 or 1.1 connection all the same.
  SecPkgContext_ConnectionInfo connection{};
  if (QueryContextAttributesW(context, SECPKG_ATTR_CONNECTION_INFO, &connection) != SEC_E_OK) return unchecked();
  // Neither the TLS 1.2 bits nor the TLS 1.3 bits are set in the negotiated protocol, so an older
  // protocol was used.
  if ((connection.dwProtocol & (SP_PROT_TLS1_2 | SP_PROT_TLS1_3)) == 0)
    return base::message("the site offers no TLS version from TLS 1.2 on, the oldest the program takes");
  PCCERT_CONTEXT received = nullptr;
  if (QueryContextAttributesW(context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &received) != SEC_E_OK || !received)
    return unchecked();
  // Owns the peer certificate from here on; it is freed on every later return.
  const std::unique_ptr<const CERT_CONTEXT, decltype(&CertFreeCertificateContext)> certificate(
      received, &CertFreeCertificateContext);

  // The chain as a server's for TLS, through the certificates the server
  // sent with its own, to a root the user's and the machine's stores trust.
  char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
  char* usages[] = {server_auth};
  CERT_CHAIN_PARA chain_para{};
  chain_para.cbSize = sizeof chain_para;
  chain_para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
  chain_para.RequestedUsage.Usage.cUsageIdentifier = 1;
  chain_para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT built = nullptr;
  // A null engine means the default engine for the current user. Passing the certificate's own
  // store lets the intermediates the server sent complete the chain.
  if (!CertGetCertificateChain(nullptr, certificate.get(), nullptr, certificate->hCertStore, &chain_para, 0, nullptr,
                               &built) ||
      !built)
    return unchecked();
  const std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> chain(built,
                                                                                             &CertFreeCertificateChain);

  // server_name must outlive the policy call below, because ssl only points into its buffer.
  std::wstring server_name = base::widen(host);
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.pwszServerName = server_name.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  // A false return means the policy could not be evaluated at all, which is different from a chain
  // that fails the policy.
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status)) return unchecked();
  // An error code of zero means the chain passed; any other code becomes a refusal in words.
  return status.dwError == 0 ? std::string() : policy_words(status.dwError);
}

}  // namespace deckfetch::net
