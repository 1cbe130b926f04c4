// Any answer line: reading it never crashes, and agrees with the rule stated
// on its own: Unicode white space, then an optional sign, then digits with
// single underscores between them, then white space; entry 1 to 60 or none.
#include <cstdint>
#include <string>

#include <re2/re2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "app/menu.h"
#include "app/whole_number.h"
#include "base/failure.h"

using namespace deckfetch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto n = app::read_whole_number(text);

  // One letter per character, so a plain regular expression states the form.
  std::string shape, digits;
  bool valid_utf8 = size < INT32_MAX;
  for (int32_t i = 0; valid_utf8 && i < static_cast<int32_t>(size);) {
    UChar32 c;
    U8_NEXT(data, i, static_cast<int32_t>(size), c);
    if (c < 0) {
      valid_utf8 = false;
    } else if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
      shape += 's';
    } else if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) {
      shape += 'd';
      digits += static_cast<char>('0' + u_charDigitValue(c));
    } else {
      shape += c == '+' || c == '-' || c == '_' ? static_cast<char>(c) : 'x';
    }
  }
  static const re2::RE2 form("s*[-+]?d+(_d+)*s*");
  const bool expected = valid_utf8 && re2::RE2::FullMatch(shape, form);
  if (expected != n.has_value()) __builtin_trap();
  if (!expected) return 0;

  const size_t nonzero = digits.find_first_not_of('0');
  const std::string value = nonzero == std::string::npos ? "0" : digits.substr(nonzero);
  const bool negative = shape.find('-') != std::string::npos && value != "0";
  if (n->digits != value || n->negative != negative) __builtin_trap();

  const bool has_entry = !negative && value.size() <= 2 && std::stoi(value) >= 1 && std::stoi(value) <= 60;
  try {
    const app::Category& c = app::choose_category(text);
    if (!has_entry || std::to_string(c.number) != value) __builtin_trap();
  } catch (const base::failure&) {
    if (has_entry) __builtin_trap();
  }
  return 0;
}
