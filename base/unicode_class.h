// base/unicode_class.h: the Unicode character classes that reading a number
// and fitting a line to a terminal need.
#pragma once

namespace deckfetch::base {

// Whether `c` has the Unicode White_Space property (the ideographic space
// U+3000 included).
bool is_white_space(char32_t c);

// The value 0 to 9 of a Unicode decimal digit (general category Nd:
// full-width and other scripts' digits included), or -1.
int decimal_digit_value(char32_t c);

// The most columns a terminal gives `c`: 2 for East Asian Wide, Fullwidth
// and Ambiguous characters ("…", "·", Greek: a Chinese console shows those
// wide), 0 for combining marks and format characters (U+200B), 1 for any other.
int display_width(char32_t c);

}  // namespace deckfetch::base
