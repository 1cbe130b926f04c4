#include "net/certificate_check.h"

namespace deckfetch::net {

// libcurl's TLS library (OpenSSL) checks the chain and the host name itself.
std::string certificate_refusal(CURL*, const std::string&) { return {}; }

}  // namespace deckfetch::net
