#include "base/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "base/messages.h"

namespace deckfetch::base {

const char* const line_end = "\n";

namespace {

constexpr int unknown_columns = 80;
volatile std::sig_atomic_t resized = 1;  // so that the first call asks

extern "C" void note_resize(int) { resized = 1; }

}  // namespace

// Standard input stays tied to C's stdio: its read() gives up on a signal
// (watch_for_interrupts() sets no SA_RESTART), where the C++ library's own
// file buffer would wait on, so Ctrl-C at the prompt ends the run at once.
void start_console() {
  // SIGWINCH tells of a new size. SA_RESTART: a read or a write goes on
  // through it. A handler set before (a profiler's) stays.
  struct sigaction before {};
  if (sigaction(SIGWINCH, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL)
    return;
  struct sigaction action {};
  action.sa_handler = note_resize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

std::ostream& console_output() { return std::cout; }

std::istream& console_input() { return std::cin; }

std::string output_failure_reason() { return errno ? error_words(errno) : std::string(); }

bool error_output_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int error_output_columns() {
  static int columns = unknown_columns;
  if (resized != 0) {
    resized = 0;
    winsize size{};
    columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : unknown_columns;
  }
  return columns;
}

bool error_output_takes_escape_codes() { return true; }

bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

void write_error_output(std::string_view text) noexcept {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace deckfetch::base
