/*
 * Hands on argv after the program's name unchanged, and knows two spellings of help.
 */
#include "base/arguments.h"

namespace deckfetch::base {

std::vector<std::string> program_arguments(int argc, char** argv) {
  // An argc of 0 or 1 gives no arguments.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

bool asks_for_help(const std::string& argument) { return argument == "--help" || argument == "-h"; }

}  // namespace deckfetch::base
