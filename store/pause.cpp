/*
 * Waits the whole span in one sleep of the current thread.
 */
#include "store/pause.h"

#include <chrono>
#include <thread>

namespace deckfetch::store {

void pause_seconds(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

}  // namespace deckfetch::store
