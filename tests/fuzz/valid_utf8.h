// tests/fuzz/valid_utf8.h: the fuzzers' check that text is well-formed UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

#include <unicode/utf8.h>

namespace deckfetch::tests {

// True when `text` is well-formed UTF-8, as ICU reads it.
inline bool valid_utf8(std::string_view text) {
  if (text.size() > INT32_MAX) return false;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace deckfetch::tests
