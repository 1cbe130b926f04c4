/*
 * Answers the Unicode class questions from ICU's character properties.
 */
#include "base/unicode_class.h"

#include <unicode/uchar.h>

namespace deckfetch::base {

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

int decimal_digit_value(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  return u_charType(u) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(u) : -1;
}

int display_width(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  // u_charType returns the general category as an integer, so it is cast before being compared
  // with the UCharCategory values.
  const auto type = static_cast<UCharCategory>(u_charType(u));
  // The soft hyphen is a format character that terminals show as a hyphen.
  if ((type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR) && c != 0xAD) return 0;
  const int width = u_getIntPropertyValue(u, UCHAR_EAST_ASIAN_WIDTH);
  // Every other width class gives 1. Narrow, half-width and neutral are among them, so U+FF71, a
  // half-width katakana, takes one column.
  return width == U_EA_WIDE || width == U_EA_FULLWIDTH || width == U_EA_AMBIGUOUS ? 2 : 1;
}

}  // namespace deckfetch::base
