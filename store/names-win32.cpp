#include "store/names.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/system_message-win32.h"
#include "base/utf16-win32.h"

namespace deckfetch::store {

const char* const download_folder = "\\newnew\\";

std::filesystem::path native_path(const std::string& path) { return std::filesystem::path(base::widen(path)); }

// Windows' rules are the portable form's.
std::string platform_file_name(std::string name) { return portable_file_name(std::move(name)); }

size_t windows_name_length(std::string_view name, bool wine) { return wine ? name.size() : base::widen(name).size(); }

// Wine keeps each file in a folder of the Unix file system under it, whose
// limit is 255 bytes of UTF-8.
size_t platform_name_length(std::string_view name) { return windows_name_length(name, base::under_wine()); }

}  // namespace deckfetch::store
