/*
 * A run marks its signal done under the mutex and notifies. Waiters block on the condition
 * variable until done or their bound.
 */
#include "base/clean_up.h"

namespace deckfetch::base {

clean_up_signal& run_clean_up() {
  // Never deleted, so no destructor runs at exit while another thread still waits.
  static clean_up_signal* const signal = new clean_up_signal;
  return *signal;
}

void signal_clean_up_done(clean_up_signal& signal) noexcept {
  {
    const std::lock_guard<std::mutex> held(signal.lock);
    signal.done = true;
  }
  signal.changed.notify_all();
}

bool wait_for_clean_up(clean_up_signal& signal, std::chrono::milliseconds bound) noexcept {
  std::unique_lock<std::mutex> held(signal.lock);
  // The predicate returns true at once once done is set, and outlasts spurious wakeups.
  return signal.changed.wait_for(held, bound, [&] { return signal.done; });
}

}  // namespace deckfetch::base
