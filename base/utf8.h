// base/utf8.h: stepping through UTF-8 text a character at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace deckfetch::base {

// What malformed bytes read as. A well-formed U+FFFD takes 3 bytes, so
// U+FFFD with a length of 1 is always malformed.
constexpr char32_t replacement_character = 0xFFFD;

// What starts at a byte of UTF-8 text.
struct utf8_character {
  // The character and its bytes. Where the bytes make no well-formed
  // character (a stray continuation byte, a sequence cut short, an over-long
  // form, a surrogate, a value past U+10FFFF): U+FFFD and 1, the byte alone.
  char32_t code_point = 0;
  size_t length = 0;
  // The bytes by their high bits alone, whatever value they make: how many
  // the first one announces (110xxxxx 2, 1110xxxx 3, 1111xxxx 4, any other
  // 1), and how many it and the continuation bytes (10xxxxxx) right after it
  // are, at most 4.
  size_t announced = 0;
  size_t run = 0;
};

// The character that starts at byte `at` of `text`; `at` is before its end.
utf8_character utf8_at(std::string_view text, size_t at);

}  // namespace deckfetch::base
