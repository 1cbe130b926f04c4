#include <windows.h>

#include <atomic>
#include <csignal>

#include "base/interrupt.h"

namespace deckfetch::base {

namespace {

// Windows calls the handler on a thread of its own, hence the atomic.
std::atomic<int> received{0};

BOOL WINAPI note_event(DWORD event) {
  received = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  return TRUE;
}

}  // namespace

void watch_for_interrupts() { SetConsoleCtrlHandler(note_event, TRUE); }

int interrupting_signal() { return received; }

}  // namespace deckfetch::base
