#include "net/socket_error.h"

#include <winsock2.h>

#include "base/messages.h"
#include "base/system_message-win32.h"

namespace deckfetch::net {

bool is_connection_refused(long error) { return error == WSAECONNREFUSED; }

bool is_connection_timed_out(long error) { return error == WSAETIMEDOUT; }

std::string socket_error_words(long error) {
  std::string why = base::system_message(static_cast<unsigned long>(error));
  // TRANSLATORS: "error" stands for a Windows error that Windows has no words for.
  if (why.empty()) why = base::message("error");
  return base::message("%s (Windows error %s)", why, std::to_string(error));
}

}  // namespace deckfetch::net
