#include "app/whole_number.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <limits>
#include <vector>

namespace deckfetch::app {

namespace {

// Code points of `text`, or empty when it is not valid UTF-8.
std::optional<std::vector<UChar32>> code_points(std::string_view text) {
  std::vector<UChar32> out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::optional<whole_number> read_whole_number(std::string_view text) {
  const auto points = code_points(text);
  if (!points) return std::nullopt;
  size_t begin = 0, end = points->size();
  while (begin < end && u_isUWhiteSpace((*points)[begin])) ++begin;
  while (end > begin && u_isUWhiteSpace((*points)[end - 1])) --end;

  whole_number n;
  if (begin < end && ((*points)[begin] == '+' || (*points)[begin] == '-')) {
    n.negative = (*points)[begin] == '-';
    ++begin;
  }
  if (begin == end) return std::nullopt;
  bool after_digit = false;
  for (size_t i = begin; i < end; ++i) {
    const UChar32 c = (*points)[i];
    if (c == '_') {
      if (!after_digit || i + 1 == end) return std::nullopt;
      after_digit = false;
      continue;
    }
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return std::nullopt;
    const int value = u_charDigitValue(c);
    if (value < 0 || value > 9) return std::nullopt;
    if (!(n.digits.empty() && value == 0))
      n.digits.push_back(static_cast<char>('0' + value));
    after_digit = true;
  }
  if (n.digits.empty()) {
    n.digits = "0";
    n.negative = false;
  }
  return n;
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
