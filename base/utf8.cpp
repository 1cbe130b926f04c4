/*
 * Decodes one UTF-8 character at a byte offset, returning both the strict result and the raw
 * counts of lead and continuation bytes.
 */
#include "base/utf8.h"

namespace deckfetch::base {

utf8_character utf8_at(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  utf8_character c;
  c.announced = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  c.run = 1;
  while (c.run < 4 && at + c.run < text.size() && (byte(at + c.run) & 0xC0) == 0x80) ++c.run;
  c.code_point = replacement_character;
  c.length = 1;
  if (lead < 0x80) {
    c.code_point = lead;
  } else if (lead >= 0xC2 && lead <= 0xF4 && c.run >= c.announced) {
    // 0x7F >> announced keeps the payload bits of the lead. For example, C3 A9 gives 0x03 << 6 |
    // 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> c.announced);
    for (size_t i = 1; i < c.announced; ++i) value = value << 6 | (byte(at + i) & 0x3F);
    // This rejects over-long forms: E0 80 AF decodes to 0x2F, below 0x800, so it stays U+FFFD with
    // a length of 1.
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value >= smallest[c.announced] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
      c.code_point = value;
      c.length = c.announced;
    }
  }
  return c;
}

}  // namespace deckfetch::base
