// net/winhttp_error-winhttp.h: why a WinHTTP call failed, in words of the
// program's own.
#pragma once

#include <string>

namespace deckfetch::net {

// The words for WinHTTP's `error` (12001 to 12185) with its number: the
// program's own for the errors a run can meet, Windows' text for the rest;
// a time-out is "timed out" alone.
std::string winhttp_error_text(unsigned long error);

}  // namespace deckfetch::net
