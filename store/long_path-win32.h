// store/long_path-win32.h: the form of a path that Windows' file calls take
// at any length.
#pragma once

#include <string>

namespace deckfetch::store {

// The full "\\?\" form of `path` (UTF-8; relative, rooted at the current
// drive as "\newnew\" is, or full), which passes MAX_PATH: "\\?\C:\…" on a
// drive, "\\?\UNC\server\share\…" on a share; `path` as it stands when it
// is in that form already, or Windows cannot make it full. The Win32 file
// calls take it; the C++ library does not.
std::wstring long_path(const std::string& path);

// The NT form of `long_form`, a path as long_path() gives it: "\??\C:\…",
// "\??\UNC\server\share\…", which the kernel takes where no Win32 call
// converts a path (FILE_RENAME_INFO on Windows 7); any other path as it
// stands.
std::wstring nt_path(const std::wstring& long_form);

}  // namespace deckfetch::store
