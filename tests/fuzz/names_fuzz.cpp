// Any title and link: the stored name is valid UTF-8, holds no "/", "\" or
// NUL, is neither "." nor "..", never has the form of a temporary name, and
// fits the name limit, as does the temporary name; it starts with the
// title's first character (or "_" in its place) and with "." only when the
// title does; the extension is the rule's cut of the link, or the link is
// refused.
//
// Input: the title, a NUL byte, then the link.

#include <cstdint>
#include <string>

#include "base/failure.h"
#include "store/names.h"
#include "tests/fuzz/valid_utf8.h"

using namespace deckfetch;

namespace {

// The extension as the rule words it, by splitting instead of searching.
bool expected_extension(const std::string& link, std::string* extension) {
  const size_t soft = link.find("/soft/");
  if (soft == std::string::npos) return false;
  std::string part = link.substr(soft + 6);
  if (const size_t second = part.find("/soft/"); second != std::string::npos) part.resize(second);
  std::string pieces[3];
  size_t count = 0;
  for (char c : part) {
    if (c == '.' && count < 2) {
      ++count;
    } else if (count < 2) {
      pieces[count] += c;
    }
  }
  if (count == 0) return false;
  *extension = pieces[1];
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  if (split == std::string::npos) return 0;
  const std::string title = input.substr(0, split), link = input.substr(split + 1);

  std::string expected, extension;
  const bool cut = expected_extension(link, &expected);
  try {
    extension = store::extension_of(link);
    if (!cut || extension != expected) __builtin_trap();
  } catch (const base::failure&) {
    if (cut) __builtin_trap();
    return 0;
  }

  // Titles and links come out of decoded pages, so they are valid UTF-8.
  if (!tests::valid_utf8(title) || !tests::valid_utf8(link)) return 0;
  for (unsigned n : {1u, 2u, 1000u}) {
    const std::string name = store::file_name(title, extension, n);
    if (name.empty() || store::platform_name_length(name) > store::name_limit || !tests::valid_utf8(name))
      __builtin_trap();
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) __builtin_trap();
    if (name == "." || name == "..") __builtin_trap();
    if (store::temporary_name_process(name)) __builtin_trap();
    if (!title.empty()) {
      size_t first = 1;
      while (first < title.size() && (static_cast<unsigned char>(title[first]) & 0xC0) == 0x80) ++first;
      if (name.compare(0, first, title, 0, first) != 0 && name[0] != '_') __builtin_trap();
      if (name[0] == '.' && title[0] != '.') __builtin_trap();
    }
  }
  if (store::temporary_name(4294967295ul, 1000).size() > store::name_limit) __builtin_trap();
  return 0;
}
