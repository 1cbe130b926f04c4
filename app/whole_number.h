// app/whole_number.h: reading a typed or scraped decimal whole number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace deckfetch::app {

// A whole number of any length. `digits` are ASCII, without leading zeros
// ("0" for zero); zero is never negative.
struct whole_number {
  bool negative = false;
  std::string digits;
};

// Reads `text` (UTF-8) as a decimal whole number: Unicode white space around
// it is ignored, one "+" or "-" may stand directly before the first digit,
// any Unicode decimal digit counts (full-width ones included), and a single
// "_" between two digits is skipped. Empty when `text` is anything else,
// invalid UTF-8 included.
std::optional<whole_number> read_whole_number(std::string_view text);

// The value of a non-negative `n`, or UINT64_MAX when it is larger.
std::uint64_t saturated_value(const whole_number& n);

}  // namespace deckfetch::app
