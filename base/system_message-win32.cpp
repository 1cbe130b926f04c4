/*
 * Turns Windows error codes into one-line UTF-8 text through FormatMessageW, and detects Wine by
 * an export of ntdll.dll.
 */
#include "base/system_message-win32.h"

#include <windows.h>

#include "base/utf16-win32.h"

namespace deckfetch::base {

std::string system_message(unsigned long error, const wchar_t* module) {
  // GetModuleHandleW only finds a module that is already loaded. Without one, the text comes from
  // the system's table alone.
  const HMODULE from = module ? GetModuleHandleW(module) : nullptr;
  wchar_t* text = nullptr;
  // Language 0: the thread's, then the user's, then the system's.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS | (from ? FORMAT_MESSAGE_FROM_HMODULE : 0),
                                 from, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // For a code with no text, FormatMessageW returns 0, so why stays empty; LocalFree ignores a
  // null handle.
  std::string why = n ? narrow(std::wstring_view(text, n)) : "";
  LocalFree(text);
  // Inside a line the sentence's last full stop would stand before what follows.
  for (bool cut = true; cut;) {
    // Repeating until a pass cuts nothing handles mixed endings. For example, "Text. \r\n" loses
    // its line end and space, then its full stop.
    cut = false;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back(), cut = true;
    if (!why.empty() && why.back() == '.') why.pop_back(), cut = true;
    if (why.size() >= 3 && why.compare(why.size() - 3, 3, "\xE3\x80\x82") == 0) why.resize(why.size() - 3), cut = true;
  }
  return why;
}

bool under_wine() {
  // The static is set on the first call, and later calls return the stored answer.
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

}  // namespace deckfetch::base
