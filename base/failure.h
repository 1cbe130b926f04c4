// base/failure.h: the one error type of the program.
#pragma once

#include <stdexcept>
#include <string>

namespace deckfetch::base {

// Thrown wherever a step fails, with a one-line message that names what
// failed, where, and why. Only the entry (app/main.cpp) catches it.
// `words` is the whole message; what() stops at a NUL byte it may quote.
struct failure : std::runtime_error {
  explicit failure(const std::string& message) : std::runtime_error(message), words(message) {}
  std::string words;
};

}  // namespace deckfetch::base
