// store/names.h: the name a download is stored under.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace deckfetch::store {

// The longest file name the platform takes, in its own units
// (platform_name_length() in store/platform_names.h): 255 bytes on Linux, 255
// UTF-16 units on Windows, 255 bytes under Wine.
inline constexpr size_t name_limit = 255;

// The extension of `link`: of the part after its first "/soft/" (up to a
// second "/soft/", if any), the text between its first and second "." or
// its end. ".../soft/2001/a.tar.gz" gives "tar"; ".../soft/2001/a..zip"
// gives "". Throws failure, quoting `link`, when it holds no "/soft/" or
// that part no ".".
std::string extension_of(std::string_view link);

// The file name for `title` and `extension`: title "." extension, with
// " (n)" before the "." when `n` is 2 or more. In the title and the
// extension "/", "\" and NUL become "_". Then, in this order:
// - each dot of a name that would be "." or ".." becomes "_";
// - a name of the temporary form (temporary_name_process()), whatever the
//   case of its letters, gets "_" for its leading ".", so that no later run
//   takes it for an unfinished download, nor a case-blind folder for this
//   run's own temporary file;
// - the platform's own rules apply (platform_file_name() in store/platform_names.h:
//   on Windows, characters it refuses become "_", trailing dots and blanks
//   too, and a device name gets a leading "_").
// Every other character stays. When the name is longer than `name_limit`,
// the title is cut, down to its first whole character, then the extension,
// each at a character boundary (a character outside the BMP is never split
// into halves), until it fits: so a name keeps the first
// character of a title that has one (or the "_" that stands for it), and
// starts with "." only when the title does (or is empty). " (n)" is never
// cut.
std::string file_name(std::string_view title, std::string_view extension, unsigned n = 1);

// The name of the hidden file a download is written to before it is
// complete: ".deckfetch-<process>-<attempt>.part". It is short, so it fits
// `name_limit` whatever the title.
std::string temporary_name(unsigned long process, unsigned attempt);

// The process number in `name` when it is a temporary name as
// temporary_name() writes it, digits and all; nothing otherwise.
std::optional<unsigned long> temporary_name_process(std::string_view name);

}  // namespace deckfetch::store
