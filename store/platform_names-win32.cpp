#include "store/platform_names.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/utf16-win32.h"
#include "store/names.h"

namespace deckfetch::store {

const char* const download_folder = "\\newnew\\";

std::filesystem::path native_path(const std::string& path) { return std::filesystem::path(base::widen(path)); }

// Windows' rules are the portable form's.
std::string platform_file_name(std::string name) { return portable_file_name(std::move(name)); }

namespace {

// Wine keeps each file in a folder of the Unix file system under it, whose
// limit is 255 bytes of UTF-8.
bool under_wine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

}  // namespace

size_t windows_name_length(std::string_view name, bool wine) { return wine ? name.size() : base::widen(name).size(); }

size_t platform_name_length(std::string_view name) { return windows_name_length(name, under_wine()); }

}  // namespace deckfetch::store
