#include "store/pause.h"

#include <windows.h>

#include <algorithm>

#include "base/interrupt.h"
#include "base/messages.h"

namespace deckfetch::store {

void pause_seconds(int seconds) {
  // Short naps, so that Ctrl-C ends the pause at once.
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    base::throw_if_interrupted(base::message("pausing"));
    Sleep(static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)));
  }
  base::throw_if_interrupted(base::message("pausing"));
}

}  // namespace deckfetch::store
