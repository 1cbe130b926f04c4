#include "base/interrupt.h"

#include "base/failure.h"

namespace deckfetch::base {

void throw_if_interrupted(const std::string& doing) {
  if (interrupting_signal()) throw failure(doing + ": " + interruption());
}

}  // namespace deckfetch::base
