#include "base/console.h"

#include "base/failure.h"
#include "base/messages.h"

namespace deckfetch::base {

void write_output(std::ostream& out, std::string_view text) {
  out << text << std::flush;
  if (!out) throw failure(message("writing to standard output failed"));
}

namespace {
bool erased_echo = false;
}  // namespace

void note_echo_erased() noexcept { erased_echo = true; }

bool echo_erased() noexcept { return erased_echo; }

}  // namespace deckfetch::base
