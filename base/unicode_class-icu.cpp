#include "base/unicode_class.h"

#include <unicode/uchar.h>

namespace deckfetch::base {

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

int decimal_digit_value(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  return u_charType(u) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(u) : -1;
}

}  // namespace deckfetch::base
