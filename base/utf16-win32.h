// base/utf16-win32.h: text between the program's UTF-8 and the UTF-16 of the
// Windows API.
#pragma once

#include <string>
#include <string_view>

namespace deckfetch::base {

// `utf8` as UTF-16; ill-formed sequences become U+FFFD.
std::wstring widen(std::string_view utf8);

// `wide` as UTF-8; lone surrogates become U+FFFD.
std::string narrow(std::wstring_view wide);

}  // namespace deckfetch::base
