// store/long_path-win32.h: the form of a path that Windows' file calls take
// at any length.
#pragma once

#include <string>

namespace deckfetch::store {

// The full "\\?\" form of the UTF-8 `path` ("\\?\C:\…", "\\?\UNC\server\share\…"),
// which passes MAX_PATH in the Win32 file calls; `path` as it stands when it
// has that form already or Windows cannot make it full.
std::wstring long_path(const std::string& path);

// The NT form ("\??\C:\…", "\??\UNC\…") of `long_form`, as long_path() gives
// it, for calls that hand a path to the kernel unconverted (FILE_RENAME_INFO
// on Windows 7); any other path as it stands.
std::wstring nt_path(const std::wstring& long_form);

}  // namespace deckfetch::store
