// net/socket_error.h: the system's error for a connection, as libcurl
// reports it (CURLINFO_OS_ERRNO): an errno value on POSIX, Winsock's code on
// Windows.
#pragma once

#include <string>

namespace deckfetch::net {

// Whether `error` says that the server refused the connection.
bool is_connection_refused(long error);

// Whether `error` says that a wait for the connection ran out.
bool is_connection_timed_out(long error);

// `error` in the user's language: the C library's words on POSIX, Windows'
// own with its number on Windows.
std::string socket_error_words(long error);

}  // namespace deckfetch::net
