#include "base/unicode_class.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "base/display_width_table.h"

namespace deckfetch::base {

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
  // The type table and the digit folding take superscripts, subscripts and
  // the like for digits too. Decimal digits (Unicode's Nd) come in runs of
  // ten from a zero; the others stand alone, or in the one block of
  // superscripts and subscripts.
  const auto fold = [](char32_t x) {
    wchar_t unit[2], folded[4];
    WORD type[2] = {0, 0};
    if (to_utf16(x, unit) != 1 || !GetStringTypeW(CT_CTYPE1, unit, 1, type) || (type[0] & C1_DIGIT) == 0) return -1;
    if (FoldStringW(MAP_FOLDDIGITS, unit, 1, folded, 4) != 1 || folded[0] < L'0' || folded[0] > L'9') return -1;
    return folded[0] - L'0';
  };
  const int value = fold(c);
  if (value < 0 || (c >= 0x2070 && c <= 0x209F)) return -1;
  const char32_t zero = c - static_cast<char32_t>(value);
  return fold(zero) == 0 && fold(zero + 9) == 9 ? value : -1;
}

// Windows has no East Asian Width property: the table holds ICU's.
int display_width(char32_t c) {
  const auto* const end = std::end(display_width_runs);
  const auto* const run = std::lower_bound(std::begin(display_width_runs), end, c,
                                           [](const width_run& r, char32_t x) { return r.last < x; });
  return run != end && run->first <= c ? run->width : 1;
}

}  // namespace deckfetch::base
