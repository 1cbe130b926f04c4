#include "base/interrupt.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <string>
#include <vector>

#include "base/clean_up.h"
#include "base/messages.h"

namespace deckfetch::base {

namespace {

// Windows calls the handler on a thread of its own, hence the atomic.
std::atomic<int> received{0};
std::atomic<unsigned long> console_event{0};

BOOL WINAPI note_event(DWORD event) {
  console_event = event;
  received = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  // After these three Windows ends the process as soon as the handler
  // returns, and at the latest 5 seconds on: the run gets the time to remove
  // its unfinished file and reach its exit. Logoff and shutdown come only
  // while no user32.dll is loaded in the process.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    wait_for_clean_up(run_clean_up(), std::chrono::milliseconds(4000));
  return TRUE;
}

}  // namespace

void watch_for_interrupts() { SetConsoleCtrlHandler(note_event, TRUE); }

std::vector<int> watched_signals() { return {}; }

int interrupting_signal() { return received; }

bool interrupted_silently() { return false; }

bool interrupted_by_key() { return console_event == CTRL_C_EVENT || console_event == CTRL_BREAK_EVENT; }

std::string interruption() { return message("interrupted"); }

std::string interruption_cause() {
  if (!received) return {};
  switch (console_event) {
    case CTRL_C_EVENT:
      return message("interrupted by Ctrl-C");
    case CTRL_BREAK_EVENT:
      return message("interrupted by Ctrl-Break");
    case CTRL_CLOSE_EVENT:
      return message("the window was closed");
    case CTRL_LOGOFF_EVENT:
      return message("ended by logging off");
    default:
      return message("ended by shutting down");
  }
}

}  // namespace deckfetch::base
