// store/names.h: the name a download is stored under, and how the platform
// writes the names of files and folders: the download folder, a path for the
// C++ library, a file name's limits.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace deckfetch::store {

// The longest name file_name() makes, in platform_name_length()'s units:
// 255, Linux's limit in bytes and Windows' in UTF-16 units (bytes again under
// Wine, whose folders are Unix ones); docs/design.md: a shorter limit.
inline constexpr size_t name_limit = 255;

// The extension of `link`: of its part after the first "/soft/" (up to a
// second one), the text between its first and second "." or its end. Throws
// failure, quoting `link`, when it has no "/soft/" or that part no ".".
std::string extension_of(std::string_view link);

// How file_name() writes a name: as this platform takes it, or in the
// portable form, which every folder takes (portable_file_name()).
enum class name_form { platform, portable };

// The file name for `title` and `extension`, "title.extension", or
// "title (n).extension" for `n` of 2 or more, made safe for the folder in
// `form` and cut to name_limit as docs/design.md says ("A download's name").
std::string file_name(std::string_view title, std::string_view extension, unsigned n = 1,
                      name_form form = name_form::platform);

// `name` with Windows' rules applied: < > : " | ? * and the control
// characters, trailing dots and blanks become "_", and a device name (CON,
// NUL, COM1, … COM¹, LPT³, with any extension) gets a leading "_".
std::string portable_file_name(std::string name);

// The name of the hidden file a download is written to before it is
// complete: ".deckfetch-<process>-<attempt>.part". It is short, so it fits
// `name_limit` whatever the title.
std::string temporary_name(unsigned long process, unsigned attempt);

// The process number in `name` when it is a temporary name as
// temporary_name() writes it, digits and all; nothing otherwise.
std::optional<unsigned long> temporary_name_process(std::string_view name);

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

// The length of the file name `name` (UTF-8) in the units of name_limit:
// bytes on Linux and under Wine, UTF-16 units on Windows.
size_t platform_name_length(std::string_view name);

// On Windows, platform_name_length() for a run `under_wine`, whose folders
// are Unix ones and count bytes, or not, where they count UTF-16 units.
size_t windows_name_length(std::string_view name, bool under_wine);

}  // namespace deckfetch::store
