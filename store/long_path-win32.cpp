#include "store/long_path-win32.h"

#include <windows.h>

#include <string_view>

#include "base/utf16-win32.h"

namespace deckfetch::store {

std::wstring long_path(const std::string& path) {
  std::wstring wide = base::widen(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  const std::wstring_view f = full;
  // "\\?\…" is long already, "\\.\…" a device; "\\server\share\…" takes
  // "UNC" in place of its first "\": "\\?\\server\…" is refused.
  if (f.substr(0, 4) == L"\\\\?\\" || f.substr(0, 4) == L"\\\\.\\") return full;
  if (f.substr(0, 2) == L"\\\\") return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring nt_path(const std::wstring& long_form) {
  if (long_form.compare(0, 4, L"\\\\?\\") == 0) return L"\\??\\" + long_form.substr(4);
  return long_form;
}

}  // namespace deckfetch::store
