#include "base/interrupt.h"

#include <csignal>
#include <string>
#include <vector>

#include "base/messages.h"

namespace deckfetch::base {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void note_signal(int signal) { received = signal; }

struct watched_signal {
  int number;
  const char* name;
};

// Each one's default would end the run and leave its unfinished file. Those
// that mean a fault of the program itself (SIGSEGV, SIGBUS, SIGABRT, …)
// keep their default: nothing is sound to do after them.
const watched_signal watched[] = {
    {SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"},     {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
    {SIGALRM, "SIGALRM"}, {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"}, {SIGXCPU, "SIGXCPU"},
    {SIGPROF, "SIGPROF"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPOLL, "SIGPOLL"},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
};

}  // namespace

void watch_for_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns at once
  for (const watched_signal& s : watched) {
    // Only one at its default: one ignored from the start stays ignored, as
    // nohup and a shell's background job ask, and one that a profiler
    // took before main() stays its.
    struct sigaction before {};
    if (sigaction(s.number, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 ||
        before.sa_handler != SIG_DFL)
      continue;
    sigaction(s.number, &action, nullptr);
  }
  // A write past `ulimit -f` then fails with EFBIG, and the run ends as on
  // a full disk.
  action.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &action, nullptr);
}

std::vector<int> watched_signals() {
  std::vector<int> caught;
  for (const watched_signal& s : watched) {
    struct sigaction now {};
    if (sigaction(s.number, nullptr, &now) == 0 && now.sa_handler == note_signal) caught.push_back(s.number);
  }
  return caught;
}

int interrupting_signal() { return received; }

std::string interruption() {
  for (const watched_signal& s : watched)
    if (s.number == received) return message("interrupted by %s", s.name);
  return message("interrupted");
}

}  // namespace deckfetch::base
