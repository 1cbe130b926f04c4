// store/pause.h: the pause that paces downloads: how long, and the wait.
#pragma once

namespace deckfetch::store {

// 2 seconds after a download, 1 after the first into a folder the run had
// to create (store_download, store/store.h).
inline constexpr int pause_seconds_after_download = 2;
inline constexpr int pause_seconds_after_new_folder = 1;

// Blocks for `seconds` whole seconds. Throws failure at once when the run
// is interrupted (base/interrupt.h).
void pause_seconds(int seconds);

}  // namespace deckfetch::store
