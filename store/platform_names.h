// store/platform_names.h: how the platform writes the names of files and
// folders: the download folder, a path for the C++ library, a file name's
// limits.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace deckfetch::store {

// The download folder as the platform's users write it: "/newnew/", at the
// root of the file system; on Windows "\newnew\", at the root of the
// current drive, or of the share the program was started on.
extern const char* const download_folder;

// `path` as the C++ library's path on this platform (UTF-16 on Windows).
std::filesystem::path native_path(const std::string& path);

// The platform's own limits on a file name `name`, beyond "/", "\" and NUL:
// what it returns is a name the platform takes as it stands, but for its
// length (platform_name_length()).
std::string platform_file_name(std::string name);

// The length of the file name `name` (UTF-8) in the units of the platform's
// limit (name_limit in store/names.h): bytes on Linux, UTF-16 units on
// Windows, where a character outside the BMP counts as two; bytes again
// under Wine, whose folders are Unix ones.
size_t platform_name_length(std::string_view name);

}  // namespace deckfetch::store
