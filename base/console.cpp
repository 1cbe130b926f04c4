#include "base/console.h"

#include <cerrno>

#include "base/failure.h"
#include "base/messages.h"

namespace deckfetch::base {

void write_output(std::ostream& out, std::string_view text) {
  // Cleared so that output_failure_reason sees only what this write sets.
  errno = 0;
  out << text << std::flush;
  if (out) return;
  const std::string why = output_failure_reason();
  if (why.empty()) throw failure(message("writing to standard output failed"));
  throw failure(message("%s: %s", message("writing to standard output failed"), why));
}

namespace {
// Set by note_echo_erased and read by echo_erased; it is never cleared.
bool erased_echo = false;
}  // namespace

void note_echo_erased() noexcept { erased_echo = true; }

bool echo_erased() noexcept { return erased_echo; }

}  // namespace deckfetch::base
