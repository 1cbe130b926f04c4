// store/names.h: the name a download is stored under.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace deckfetch::store {

// The longest file name the platform takes, in bytes.
inline constexpr size_t name_limit = 255;

// The extension of `link`: of the part after its first "/soft/" (up to a
// second "/soft/", if any), the text between its first and second "." or
// its end. ".../soft/2001/a.tar.gz" gives "tar"; ".../soft/2001/a..zip"
// gives "". Throws failure, quoting `link`, when it holds no "/soft/" or
// that part no ".".
std::string extension_of(std::string_view link);

// The file name for `title` and `extension`: title "." extension, with
// " (n)" before the "." when `n` is 2 or more. "/", "\" and NUL become "_",
// and so does each dot of a name that would be "." or ".."; every other
// character stays. The title, then if need be the extension, is cut at a
// character boundary so the name fits `name_limit`.
std::string file_name(std::string_view title, std::string_view extension, unsigned n = 1);

// The name of the hidden file a download is written to before it is
// complete: ".deckfetch-<process>-<attempt>.part". It is short, so it fits
// `name_limit` whatever the title.
std::string temporary_name(unsigned long process, unsigned attempt);

// The process number in `name` when it is a temporary name as
// temporary_name() writes it, digits and all; nothing otherwise.
std::optional<unsigned long> temporary_name_process(std::string_view name);

}  // namespace deckfetch::store
