// base/system_message-win32.h: what the system says of itself: its own text
// for an error code, and whether it is Wine.
#pragma once

#include <string>

namespace deckfetch::base {

// Windows' text for `error` (FormatMessageW) in the user's language, as UTF-8
// without its line end and its final full stop ("." or "。"), from the loaded
// `module` (L"winhttp.dll") first when set; empty when Windows has none.
std::string system_message(unsigned long error, const wchar_t* module = nullptr);

// Whether the program runs under Wine (its ntdll.dll has wine_get_version).
bool under_wine();

}  // namespace deckfetch::base
