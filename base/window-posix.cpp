#include "base/window.h"

namespace deckfetch::base {

// A terminal outlives the programs run in it.
bool window_is_own() { return false; }

void wait_for_enter() noexcept {}

}  // namespace deckfetch::base
