/*
 * Holds the window open only when console input is shared with no other process.
 */
#include "base/window.h"

namespace deckfetch::base {

bool holds_window(bool input_is_console, unsigned long attached_processes) {
  return input_is_console && attached_processes == 1;
}

}  // namespace deckfetch::base
