/*
 * Builds the category menu, reads one line of input and maps that line to a catalogue entry.
 */
#include "app/menu.h"

#include "app/whole_number.h"
#include "base/console.h"
#include "base/failure.h"
#include "base/interrupt.h"
#include "base/messages.h"

namespace deckfetch::app {

std::string menu_text() {
  std::string text = "请您选择ppt种类：";
  for (const Category& c : catalogue) {
    // number % 5 == 1 starts a new line at 6, 11, … 56. Entry 1 gets no separator, which gives
    // twelve lines.
    if (c.number > 1) text += c.number % 5 == 1 ? base::line_end : " ";
    text += std::to_string(c.number);
    text += '.';
    text += c.label;
  }
  text += base::line_end;
  return text;
}

std::string read_answer(std::istream& in) {
  std::string line;
  const bool whole = static_cast<bool>(std::getline(in, line));
  // The interruption check comes before the ended-input test.
  base::throw_if_interrupted(base::message("reading the answer"));
  if (!whole && line.empty()) throw base::failure(base::message("no category number read (the input ended)"));
  return line;
}

const Category& choose_category(std::string_view answer) {
  const std::string last = std::to_string(catalogue.size());
  const auto n = read_whole_number(answer);
  if (!n && is_blank(answer))
    throw base::failure(base::message("no category number entered: enter a number from 1 to %s", last));
  if (!n)
    throw base::failure(
        base::message("input \"%s\" is not a category number: enter a number from 1 to %s (in digits)", answer, last));
  // A negative number maps to 0 and fails the range check. Saturation keeps 18446744073709551623
  // above 60 rather than letting it wrap to 7.
  const std::uint64_t value = n->negative ? 0 : saturated_value(*n);
  if (value < 1 || value > catalogue.size())
    throw base::failure(
        base::message("input \"%s\" is not a category number: enter a number from 1 to %s", answer, last));
  // Entry n is stored at index n - 1.
  return catalogue[value - 1];
}

}  // namespace deckfetch::app
