/*
 * Reads libcurl's OS error as an errno value, compared with ECONNREFUSED and ETIMEDOUT and worded
 * by base::error_words.
 */
#include "net/socket_error.h"

#include <cerrno>

#include "base/messages.h"

namespace deckfetch::net {

bool is_connection_refused(long error) { return error == ECONNREFUSED; }

bool is_connection_timed_out(long error) { return error == ETIMEDOUT; }

std::string socket_error_words(long error) { return base::error_words(static_cast<int>(error)); }

}  // namespace deckfetch::net
