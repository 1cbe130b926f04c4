#include "base/interrupt.h"

#include <csignal>
#include <string>

#include "base/messages.h"

namespace deckfetch::base {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void note_signal(int signal) { received = signal; }

struct watched_signal {
  int number;
  const char* name;
};

// Each one's default would end the run and leave its unfinished file.
const watched_signal watched[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};

}  // namespace

void watch_for_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns at once
  for (const watched_signal& s : watched) sigaction(s.number, &action, nullptr);
  // A write past `ulimit -f` then fails with EFBIG, and the run ends as on
  // a full disk.
  action.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &action, nullptr);
}

int interrupting_signal() { return received; }

std::string interruption() {
  for (const watched_signal& s : watched)
    if (s.number == received) return message("interrupted by %s", s.name);
  return message("interrupted");
}

}  // namespace deckfetch::base
