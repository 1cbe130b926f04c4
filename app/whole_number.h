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

// `text` (UTF-8) read as a whole number of Unicode decimal digits, with white
// space around, one sign before and single "_" between digits allowed. Empty
// when it is anything else, invalid UTF-8 included.
std::optional<whole_number> read_whole_number(std::string_view text);

// Whether `text` (UTF-8) is empty or Unicode white space alone; invalid
// UTF-8 is not.
bool is_blank(std::string_view text);

// The value of a non-negative `n`, or UINT64_MAX when it is larger.
std::uint64_t saturated_value(const whole_number& n);

}  // namespace deckfetch::app
