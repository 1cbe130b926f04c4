/*
 * Reads UTF-8 text as a signed whole number of any length. The text is decoded to code points and
 * trimmed of Unicode white space, then one optional sign is taken, and the digits of any script
 * are kept as ASCII with leading zeros dropped. is_blank uses the same decoding, and
 * saturated_value turns the digit string into a 64-bit value clamped at the largest.
 */
#include "app/whole_number.h"

#include <limits>
#include <vector>

#include "base/unicode_class.h"
#include "base/utf8.h"

namespace deckfetch::app {

namespace {

// Code points of `text`, or empty when it is not well-formed UTF-8
// (overlong forms and surrogates included).
std::optional<std::vector<char32_t>> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const base::utf8_character c = base::utf8_at(text, i);
    // A U+FFFD written in the text takes three bytes, so only one of length 1 is taken as bytes
    // that did not decode.
    if (c.code_point == base::replacement_character && c.length == 1) return std::nullopt;
    out.push_back(c.code_point);
    i += c.length;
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
  // Nothing left after trimming, or a bare sign such as "-", is refused.
  if (begin == end) return std::nullopt;
  bool after_digit = false;
  for (size_t i = begin; i < end; ++i) {
    const char32_t c = (*points)[i];
    if (c == '_') {
      // An underscore must follow a digit and must not end the text: "1__7", "_17", "+_1" and
      // "17_" all fail here.
      if (!after_digit || i + 1 == end) return std::nullopt;
      after_digit = false;
      continue;
    }
    const int value = base::decimal_digit_value(c);
    if (value < 0 || value > 9) return std::nullopt;
    // Zeros before the first nonzero digit are skipped, so "007" keeps "7".
    if (!(n.digits.empty() && value == 0)) n.digits.push_back(static_cast<char>('0' + value));
    after_digit = true;
  }
  // Every digit was zero: "-0" and "000" both give a non-negative "0".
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

// The sign is not read; only the digits count.
std::uint64_t saturated_value(const whole_number& n) {
  std::uint64_t value = 0;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  for (char d : n.digits) {
    const auto digit = static_cast<std::uint64_t>(d - '0');
    // Returns the maximum before value * 10 + digit would pass it: with max 18446744073709551615,
    // value 1844674407370955161 and digit 6, (max - 6) / 10 is 1844674407370955160, smaller than
    // value, so max is returned; digit 5 passes and gives exactly max.
    if (value > (max - digit) / 10) return max;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace deckfetch::app
