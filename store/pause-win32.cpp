#include "store/pause.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "base/interrupt.h"
#include "base/messages.h"

namespace deckfetch::store {

void pause_seconds(int seconds) {
  // Short naps, so that Ctrl-C ends the pause at once. The end is kept by
  // the performance counter (steady_clock): the tick count moves in steps of
  // some 16 ms, which would end the pause that much early.
  using clock = std::chrono::steady_clock;
  const clock::time_point end = clock::now() + std::chrono::seconds(seconds);
  for (clock::time_point now = clock::now(); now < end; now = clock::now()) {
    base::throw_if_interrupted(base::message("pausing"));
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    Sleep(static_cast<DWORD>(std::min<long long>(left, 50)));
  }
  base::throw_if_interrupted(base::message("pausing"));
}

}  // namespace deckfetch::store
