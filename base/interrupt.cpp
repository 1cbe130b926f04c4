#include "base/interrupt.h"

#include <csignal>

#include "base/failure.h"

namespace deckfetch::base {

std::string interruption() {
  return interrupting_signal() == SIGINT ? "interrupted by SIGINT" : "interrupted by SIGTERM";
}

void throw_if_interrupted(const std::string& doing) {
  if (interrupting_signal()) throw failure(doing + ": " + interruption());
}

}  // namespace deckfetch::base
