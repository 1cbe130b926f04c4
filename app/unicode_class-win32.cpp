#include <windows.h>

#include "app/unicode_class.h"

namespace deckfetch::app {

namespace {

// `c` as UTF-16: one unit, or a surrogate pair.
int to_utf16(char32_t c, wchar_t* out) {
  if (c < 0x10000) {
    out[0] = static_cast<wchar_t>(c);
    return 1;
  }
  c -= 0x10000;
  out[0] = static_cast<wchar_t>(0xD800 + (c >> 10));
  out[1] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  return 2;
}

}  // namespace

bool is_white_space(char32_t c) {
  wchar_t unit[2];
  WORD type[2] = {0, 0};
  const int n = to_utf16(c, unit);
  return n == 1 && GetStringTypeW(CT_CTYPE1, unit, 1, type) && (type[0] & C1_SPACE) != 0;
}

int decimal_digit_value(char32_t c) {
  wchar_t unit[2], folded[4];
  WORD type[2] = {0, 0};
  const int n = to_utf16(c, unit);
  if (n != 1 || !GetStringTypeW(CT_CTYPE1, unit, 1, type) || (type[0] & C1_DIGIT) == 0) return -1;
  // Superscripts and the like are digits to the type table but not decimal
  // digits; they fold into more than a plain digit, or into none.
  const int m = FoldStringW(MAP_FOLDDIGITS, unit, 1, folded, 4);
  if (m != 1 || folded[0] < L'0' || folded[0] > L'9') return -1;
  return folded[0] - L'0';
}

}  // namespace deckfetch::app
