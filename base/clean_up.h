// base/clean_up.h: lets a thread other than the run's hold the process until
// the run has cleaned up (its unfinished file removed) and is about to exit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace deckfetch::base {

struct clean_up_signal {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
};

// The run's own signal. It is never destroyed, so a thread may still wait
// on it while the program exits.
clean_up_signal& run_clean_up();

// Marks the clean-up done and wakes every wait. Never throws.
void signal_clean_up_done(clean_up_signal& signal) noexcept;

// Returns true once `signal` is marked done (at once if it already is), and
// false when `bound` passes first.
bool wait_for_clean_up(clean_up_signal& signal, std::chrono::milliseconds bound) noexcept;

}  // namespace deckfetch::base
