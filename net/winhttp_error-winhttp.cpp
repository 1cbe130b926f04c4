/*
 * Turns a WinHTTP error code into words followed by its number: the program's own translated
 * message for the codes it lists, otherwise Windows' text from winhttp.dll, otherwise "error"; a
 * time-out alone is just "timed out".
 */
#include "net/winhttp_error-winhttp.h"

#include <windows.h>
#include <winhttp.h>

#include "base/messages.h"
#include "base/system_message-win32.h"

namespace deckfetch::net {

namespace {

// Windows' text for these reads as a library's ("The server name or address
// could not be resolved"), and Wine has none for most ("unknown error").
const char* own_words(unsigned long error) {
  // Returns what base::message_id gives, which winhttp_error_text() passes to base::translation;
  // nullptr for any code not listed here.
  switch (error) {
    case ERROR_WINHTTP_INVALID_URL:
      return base::message_id("the address is not valid");
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return base::message_id("only http and https addresses are fetched");
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return base::message_id("the server's name could not be resolved");
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return base::message_id("the transfer was cancelled");
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return base::message_id("could not connect to the server");
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return base::message_id("the connection was broken off");
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return base::message_id("the server's answer cannot be read");
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return base::message_id("the site's certificate has expired or is not yet valid");
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return base::message_id("the site's certificate is for another host name");
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return base::message_id("the site's certificate is not from a trusted authority");
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return base::message_id("the site's certificate is not valid");
    // Both TLS failures share one message.
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_FAILURE:
      return base::message_id("no secure connection (TLS) could be made");
    default:
      return nullptr;
  }
}

}  // namespace

std::string winhttp_error_text(unsigned long error) {
  // A time-out has no number after it, unlike every other code.
  if (error == ERROR_WINHTTP_TIMEOUT) return base::message("timed out");
  const char* own = own_words(error);
  // Codes own_words() does not list go to base::system_message with winhttp.dll; if that comes
  // back empty, "error" stands instead, so 12999 gives "error (WinHTTP error 12999)".
  const std::string why = own ? base::translation(own) : base::system_message(error, L"winhttp.dll");
  // TRANSLATORS: "error" stands for a WinHTTP error that Windows has no words for.
  return base::message("%s (WinHTTP error %s)", why.empty() ? base::message("error") : why, std::to_string(error));
}

}  // namespace deckfetch::net
