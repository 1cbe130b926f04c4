#include "base/interrupt.h"

#include "base/failure.h"
#include "base/messages.h"

namespace deckfetch::base {

void throw_if_interrupted(const std::string& doing) {
  // TRANSLATORS: every failure: what was being done (or the thing that
  // failed), then why.
  if (interrupting_signal()) throw failure(message("%s: %s", doing, interruption()));
}

}  // namespace deckfetch::base
