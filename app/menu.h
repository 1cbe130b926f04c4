// app/menu.h: the category menu, and turning the user's answer into a category.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "app/catalogue.h"

namespace deckfetch::app {

// The menu: the heading, then the entries five to a line, twelve lines, each
// ended by the platform's line end.
std::string menu_text();

// The next line of `in` without its "\n"; a last line without one counts.
// Throws failure when the input ends before any character. On Windows the
// console input (base/console.h) has dropped the "\r" of "\r\n" already.
std::string read_answer(std::istream& in);

// The entry whose number `answer` reads as (app/whole_number.h). Throws
// failure, quoting the answer, when it is no whole number or has no entry.
const Category& choose_category(std::string_view answer);

}  // namespace deckfetch::app
