#include "store/platform_names.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "base/utf16-win32.h"

namespace deckfetch::store {

namespace {

bool is_reserved_device(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
    return true;
  if (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0) return false;
  // A digit, or a superscript one, two or three (U+00B9, U+00B2, U+00B3).
  const std::string_view digit = std::string_view(stem).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
         digit == "\xC2\xB3";
}

}  // namespace

const char* const download_folder = "\\newnew\\";

std::filesystem::path native_path(const std::string& path) { return std::filesystem::path(base::widen(path)); }

// Windows refuses < > : " | ? * and control characters in a name, names of
// devices (CON, NUL, COM1, … COM¹, LPT³, with any extension), and ignores
// trailing dots and blanks.
std::string platform_file_name(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) c = '_';
  for (size_t i = name.size(); i > 0 && (name[i - 1] == '.' || name[i - 1] == ' '); --i) name[i - 1] = '_';
  if (is_reserved_device(name)) name.insert(0, "_");
  return name;
}

namespace {

// Wine keeps each file in a folder of the Unix file system under it, whose
// limit is 255 bytes of UTF-8.
bool under_wine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

}  // namespace

size_t platform_name_length(std::string_view name) { return under_wine() ? name.size() : base::widen(name).size(); }

}  // namespace deckfetch::store
