#include "store/names.h"

#include <algorithm>

#include "base/failure.h"
#include "base/messages.h"
#include "base/utf8.h"

namespace deckfetch::store {

namespace {

std::string without_separators(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  return out;
}

// The bytes of the character `text` starts with: its UTF-8 lead byte and the
// continuation bytes after it.
size_t character_bytes(std::string_view text) { return text.empty() ? 0 : base::utf8_at(text, 0).run; }

// Whether a folder that compares names without regard to case, or that
// drops their trailing dots (vfat and exFAT in Linux's own drivers), could
// take `name` for a temporary one: its ASCII letters in lower case, the
// Kelvin sign (U+212A), which ext4's case folding takes for "k", and no
// trailing dots.
bool of_temporary_form(std::string_view name) {
  std::string folded;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name.compare(i, 3, "\xE2\x84\xAA") == 0) {
      folded += 'k';
      i += 2;
    } else {
      folded += static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + ('a' - 'A') : name[i]);
    }
  }
  while (!folded.empty() && folded.back() == '.') folded.pop_back();
  return temporary_name_process(folded).has_value();
}

// Whether `name`, before its first dot and trailing blanks, is a device's
// on Windows, in any case: CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM or LPT
// with a digit or a superscript one, two or three (U+00B9, U+00B2, U+00B3).
bool is_reserved_device(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
    return true;
  if (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0) return false;
  const std::string_view digit = std::string_view(stem).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
         digit == "\xC2\xB3";
}

// `text`, which measures `length` (platform_name_length()), cut to its
// longest start of whole characters that measures at most `units`.
std::string_view cut(std::string_view text, size_t length, size_t units) {
  if (length <= units) return text;
  size_t end = 0;
  for (size_t used = 0; end < text.size();) {
    const size_t n = character_bytes(text.substr(end));
    used += platform_name_length(text.substr(end, n));
    if (used > units) break;
    end += n;
  }
  return text.substr(0, end);
}

}  // namespace

std::string extension_of(std::string_view link) {
  constexpr std::string_view soft = "/soft/";
  const size_t at = link.find(soft);
  if (at == std::string_view::npos) throw base::failure(base::message("download link %s holds no \"/soft/\"", link));
  std::string_view part = link.substr(at + soft.size());
  part = part.substr(0, part.find(soft));
  const size_t dot = part.find('.');
  if (dot == std::string_view::npos)
    throw base::failure(base::message("download link %s has no \".\" after \"/soft/\"", link));
  part = part.substr(dot + 1);
  return std::string(part.substr(0, part.find('.')));
}

std::string file_name(std::string_view title, std::string_view extension, unsigned n, name_form form) {
  const std::string suffix = n > 1 ? " (" + std::to_string(n) + ")" : "";
  const std::string safe_title = without_separators(title);
  const std::string safe_extension = without_separators(extension);
  // The platform's rules may make a name longer (a device name gets a
  // prefix), so they are applied before the length is judged. What does not
  // fit comes off the title first, down to its first character, then off
  // the extension: a name that lost its whole title to a long extension
  // would be a hidden file named after nothing.
  const size_t title_length = platform_name_length(safe_title);
  const size_t extension_length = platform_name_length(safe_extension);
  const size_t first_bytes = character_bytes(safe_title);
  const size_t title_kept = platform_name_length(std::string_view(safe_title).substr(0, first_bytes));
  std::string name;
  for (size_t over = 0;;) {
    const size_t title_over = std::min(over, title_length - title_kept);
    const std::string_view t = cut(safe_title, title_length, title_length - title_over);
    const std::string_view e =
        cut(safe_extension, extension_length, extension_length - std::min(over - title_over, extension_length));
    name = std::string(t) + suffix + "." + std::string(e);
    if (name == "." || name == "..") name.assign(name.size(), '_');
    // A name of the temporary form could be taken for an unfinished
    // download, and removed (store/leftovers.h); in a case-blind folder it
    // would even be the temporary file's own name.
    if (of_temporary_form(name)) name[0] = '_';
    name = form == name_form::portable ? portable_file_name(name) : platform_file_name(name);
    const size_t length = platform_name_length(name);
    if (length <= name_limit || (t.size() == first_bytes && e.empty())) return name;
    over += length - name_limit;
  }
}

// Windows refuses < > : " | ? * and control characters in a name, and names
// of devices, and ignores trailing dots and blanks; exFAT, FAT and SMB
// shares refuse the same characters.
std::string portable_file_name(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) c = '_';
  for (size_t i = name.size(); i > 0 && (name[i - 1] == '.' || name[i - 1] == ' '); --i) name[i - 1] = '_';
  if (is_reserved_device(name)) name.insert(0, "_");
  return name;
}

std::string temporary_name(unsigned long process, unsigned attempt) {
  return ".deckfetch-" + std::to_string(process) + "-" + std::to_string(attempt) + ".part";
}

std::optional<unsigned long> temporary_name_process(std::string_view name) {
  constexpr std::string_view head = ".deckfetch-", tail = ".part";
  if (name.size() < head.size() + tail.size() || name.substr(0, head.size()) != head ||
      name.substr(name.size() - tail.size()) != tail)
    return std::nullopt;
  const std::string_view middle = name.substr(head.size(), name.size() - head.size() - tail.size());
  const size_t dash = middle.find('-');
  const auto number = [](std::string_view digits) -> std::optional<unsigned long> {
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    unsigned long long value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<unsigned long>(value);
  };
  if (dash == std::string_view::npos || !number(middle.substr(dash + 1))) return std::nullopt;
  return number(middle.substr(0, dash));
}

}  // namespace deckfetch::store
