#include "store/pause.h"

#include <time.h>

#include <cerrno>

#include "base/interrupt.h"

namespace deckfetch::store {

void pause_seconds(int seconds) {
  timespec left{seconds, 0};
  // A signal cuts the pause short, and the run ends at once.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) base::throw_if_interrupted("pausing");
  base::throw_if_interrupted("pausing");
}

}  // namespace deckfetch::store
