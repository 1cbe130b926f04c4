#include "app/whole_number.h"

#include <limits>
#include <vector>

#include "base/unicode_class.h"

namespace deckfetch::app {

namespace {

// Code points of `text`, or empty when it is not well-formed UTF-8
// (overlong forms and surrogates included).
std::optional<std::vector<char32_t>> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80                   ? 1
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xF0 && lead < 0xF5 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
    out.push_back(c);
    i += length;
  }
  return out;
}

}  // namespace

std::optional<whole_number> read_whole_number(std::string_view text) {
  const auto points = code_points(text);
  if (!points) return std::nullopt;
  size_t begin = 0, end = points->size();
  while (begin < end && base::is_white_space((*points)[begin])) ++begin;
  while (end > begin && base::is_white_space((*points)[end - 1])) --end;

  whole_number n;
  if (begin < end && ((*points)[begin] == '+' || (*points)[begin] == '-')) {
    n.negative = (*points)[begin] == '-';
    ++begin;
  }
  if (begin == end) return std::nullopt;
  bool after_digit = false;
  for (size_t i = begin; i < end; ++i) {
    const char32_t c = (*points)[i];
    if (c == '_') {
      if (!after_digit || i + 1 == end) return std::nullopt;
      after_digit = false;
      continue;
    }
    const int value = base::decimal_digit_value(c);
    if (value < 0 || value > 9) return std::nullopt;
    if (!(n.digits.empty() && value == 0)) n.digits.push_back(static_cast<char>('0' + value));
    after_digit = true;
  }
  if (n.digits.empty()) {
    n.digits = "0";
    n.negative = false;
  }
  return n;
}

bool is_blank(std::string_view text) {
  const auto points = code_points(text);
  if (!points) return false;
  for (const char32_t c : *points)
    if (!base::is_white_space(c)) return false;
  return true;
}

std::uint64_t saturated_value(const whole_number& n) {
  std::uint64_t value = 0;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  for (char d : n.digits) {
    const auto digit = static_cast<std::uint64_t>(d - '0');
    if (value > (max - digit) / 10) return max;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace deckfetch::app
