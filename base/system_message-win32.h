// base/system_message-win32.h: Windows' own text for an error code.
#pragma once

#include <string>

namespace deckfetch::base {

// The text Windows has for `error` (FormatMessageW), in the user's language,
// as UTF-8 without its line end; from the messages of the loaded module
// `module` (such as L"winhttp.dll") before the system's own when it is set.
// Empty when Windows has no text for it.
std::string system_message(unsigned long error, const wchar_t* module = nullptr);

}  // namespace deckfetch::base
