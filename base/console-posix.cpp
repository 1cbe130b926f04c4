#include "base/console.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "base/messages.h"

namespace deckfetch::base {

const char* const line_end = "\n";

// Standard input stays tied to C's stdio: its read() gives up on a signal
// (watch_for_interrupts() sets no SA_RESTART), where the C++ library's own
// file buffer would wait on, so Ctrl-C at the prompt ends the run at once.
void start_console() {}

std::ostream& console_output() { return std::cout; }

std::istream& console_input() { return std::cin; }

std::string output_failure_reason() { return errno ? error_words(errno) : std::string(); }

bool error_output_is_terminal() { return isatty(STDERR_FILENO) == 1; }

bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

void write_error_output(std::string_view text) noexcept {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace deckfetch::base
