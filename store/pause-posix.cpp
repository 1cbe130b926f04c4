#include "store/pause.h"

#include <signal.h>
#include <sys/select.h>
#include <time.h>

#include <vector>

#include "base/interrupt.h"
#include "base/messages.h"

namespace deckfetch::store {

namespace {

double seconds_now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

void pause_seconds(int seconds) {
  // The signals stay blocked but inside pselect(), so one that lands before
  // the wait begins still ends it at once instead of being slept through.
  const std::vector<int> caught = base::watched_signals();
  sigset_t watched, before, waiting;
  sigemptyset(&watched);
  for (const int s : caught) sigaddset(&watched, s);
  sigprocmask(SIG_BLOCK, &watched, &before);
  waiting = before;
  for (const int s : caught) sigdelset(&waiting, s);
  const double end = seconds_now() + seconds;
  for (double left = end - seconds_now(); left > 0 && !base::interrupting_signal(); left = end - seconds_now()) {
    const auto whole = static_cast<time_t>(left);
    const timespec wait{whole, static_cast<long>((left - static_cast<double>(whole)) * 1e9)};
    pselect(0, nullptr, nullptr, nullptr, &wait, &waiting);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  base::throw_if_interrupted(base::message("pausing"));
}

}  // namespace deckfetch::store
