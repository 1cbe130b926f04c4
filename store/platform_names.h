// store/platform_names.h: how the platform writes the names of files and
// folders: the download folder, a path for the C++ library, a file name's
// limits.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace deckfetch::store {

// The download folder as the platform's users write it: "/newnew/"; on
// Windows "\newnew\", at the root of the current drive or of the share the
// program was started on.
extern const char* const download_folder;

// `path` as the C++ library's path on this platform (UTF-16 on Windows).
std::filesystem::path native_path(const std::string& path);

// `name` changed where the platform refuses more than "/", "\" and NUL: on
// Windows its refused characters, trailing dots and blanks become "_", and a
// device name gets a leading "_". Its length is left to the caller.
std::string platform_file_name(std::string name);

// The length of the file name `name` (UTF-8) in the units of name_limit
// (store/names.h): bytes on Linux and under Wine, UTF-16 units on Windows.
size_t platform_name_length(std::string_view name);

// On Windows, platform_name_length() for a run `under_wine`, whose folders
// are Unix ones and count bytes, or not, where they count UTF-16 units.
size_t windows_name_length(std::string_view name, bool under_wine);

}  // namespace deckfetch::store
