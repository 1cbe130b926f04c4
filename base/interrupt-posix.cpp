#include "base/interrupt.h"

#include <csignal>
#include <string>
#include <vector>

#include "base/messages.h"

namespace deckfetch::base {

namespace {

volatile std::sig_atomic_t received = 0;
// Whether the kernel sent it (a key at the terminal) rather than a process
// (kill): si_code is positive only for the kernel's own.
volatile std::sig_atomic_t sent_by_kernel = 0;

extern "C" void note_signal(int signal, siginfo_t* info, void*) {
  sent_by_kernel = info != nullptr && info->si_code > 0;
  received = signal;
}

struct watched_signal {
  int number;
  const char* name;
};

// Each one's default would end the run and leave its unfinished file. Those
// that mean a fault of the program itself (SIGSEGV, SIGBUS, SIGABRT, …)
// keep their default: nothing is sound to do after them.
const watched_signal watched[] = {
    {SIGINT, "SIGINT"},       {SIGTERM, "SIGTERM"},     {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
    {SIGALRM, "SIGALRM"},     {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"}, {SIGXCPU, "SIGXCPU"},
    {SIGPROF, "SIGPROF"},     {SIGVTALRM, "SIGVTALRM"}, {SIGPIPE, "SIGPIPE"}, {SIGTRAP, "SIGTRAP"},
    {SIGSYS, "SIGSYS"},
#ifdef SIGPOLL
    {SIGPOLL, "SIGPOLL"},
#endif
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT"},
#endif
};

// The watched signals: the table's, then the real-time ones from SIGRTMIN,
// the first the C library leaves free, to SIGRTMAX.
std::vector<int> candidates() {
  std::vector<int> all;
  for (const watched_signal& s : watched) all.push_back(s.number);
#ifdef SIGRTMIN
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) all.push_back(n);
#endif
  return all;
}

// "SIGINT", or a real-time one as kill -l names it: "SIGRTMIN+3",
// "SIGRTMAX-2".
std::string name_of(int signal) {
  for (const watched_signal& s : watched)
    if (s.number == signal) return s.name;
#ifdef SIGRTMIN
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
    const int up = signal - SIGRTMIN, down = SIGRTMAX - signal;
    if (up <= down) return up == 0 ? "SIGRTMIN" : "SIGRTMIN+" + std::to_string(up);
    return down == 0 ? "SIGRTMAX" : "SIGRTMAX-" + std::to_string(down);
  }
#endif
  return {};
}

}  // namespace

void watch_for_interrupts() {
  struct sigaction action {};
  action.sa_sigaction = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocking wait returns at once
  for (const int number : candidates()) {
    // Only one at its default: one ignored from the start stays ignored, as
    // nohup and a shell's background job ask, and one that a profiler
    // took before main() stays its.
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL)
      continue;
    sigaction(number, &action, nullptr);
  }
  // A write past `ulimit -f` then fails with EFBIG, and the run ends as on
  // a full disk.
  action.sa_handler = SIG_IGN;
  action.sa_flags = 0;
  sigaction(SIGXFSZ, &action, nullptr);
}

std::vector<int> watched_signals() {
  std::vector<int> caught;
  for (const int number : candidates()) {
    struct sigaction now {};
    if (sigaction(number, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == note_signal)
      caught.push_back(number);
  }
  return caught;
}

int interrupting_signal() { return received; }

bool interrupted_silently() { return received == SIGPIPE; }

bool interrupted_by_key() { return (received == SIGINT || received == SIGQUIT) && sent_by_kernel; }

std::string interruption() { return message("interrupted"); }

std::string interruption_cause() {
  const int signal = received;
  if (signal == 0) return {};
  // TRANSLATORS: what ended the run, each at the start of its last line.
  if (signal == SIGINT) return message("interrupted by Ctrl-C");
  if (signal == SIGTERM) return message("terminated (SIGTERM)");
  if (signal == SIGHUP) return message("the terminal was closed (SIGHUP)");
  if (signal == SIGQUIT) return message("quit by Ctrl-\\ (SIGQUIT)");
  const std::string name = name_of(signal);
  // TRANSLATORS: %s is a signal's name, as SIGUSR1.
  return message("interrupted by %s", name.empty() ? std::to_string(signal) : name);
}

}  // namespace deckfetch::base
