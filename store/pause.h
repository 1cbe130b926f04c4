// store/pause.h: the pause that paces downloads.
#pragma once

namespace deckfetch::store {

// Blocks for `seconds` whole seconds. Throws failure at once when the run
// is interrupted (base/interrupt.h).
void pause_seconds(int seconds);

}  // namespace deckfetch::store
