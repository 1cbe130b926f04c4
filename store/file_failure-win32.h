// store/file_failure-win32.h: a Windows error in the forms the Win32 twins
// of the store need.
#pragma once

#include <windows.h>

#include <string>

namespace deckfetch::store {

// The errno value that stands for the Windows error `error`; EIO for any
// it has none for.
int errno_for(DWORD error);

// Windows' words for `error`, with its number, which a search finds them by
// in any language.
std::string windows_reason(DWORD error);

}  // namespace deckfetch::store
