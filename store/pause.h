// store/pause.h: the pause that paces downloads.
#pragma once

namespace deckfetch::store {

// Blocks for `seconds` whole seconds.
void pause_seconds(int seconds);

}  // namespace deckfetch::store
