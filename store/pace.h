// store/pace.h: how long the run pauses after each download.
#pragma once

namespace deckfetch::store {

// 2 seconds after a download, 1 after the first into a folder the run had
// to create (store_download, store/store.h).
inline constexpr int pause_seconds_after_download = 2;
inline constexpr int pause_seconds_after_new_folder = 1;

}  // namespace deckfetch::store
