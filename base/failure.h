// base/failure.h: the one error type of the program.
#pragma once

#include <stdexcept>

namespace deckfetch::base {

// Thrown wherever a step fails, with a one-line message that names what
// failed, where, and why. Only the entry (app/main.cpp) catches it.
struct failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace deckfetch::base
