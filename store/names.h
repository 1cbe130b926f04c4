// store/names.h: the name a download is stored under.
#pragma once

#include <cstddef>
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

}  // namespace deckfetch::store
