// store/stream-win32.h: a C stream on a Win32 file handle, for the Win32
// twins of the store.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace deckfetch::store {

// The file at `path` opened by CreateFileW through its long form, with
// `attributes` (its flags too), as a C stream of `mode` on a descriptor of
// `flags`; nullptr with errno set when that fails. Clears Windows' last error
// once the file is open.
std::FILE* open_stream(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD attributes,
                       int flags, const char* mode);

// The Win32 handle under `file`.
HANDLE handle_of(std::FILE* file);

}  // namespace deckfetch::store
