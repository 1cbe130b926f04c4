// base/arguments.h: the words the program was started with.
#pragma once

#include <string>
#include <vector>

namespace deckfetch::base {

// The arguments after the program's name, in UTF-8: `argv`'s as they stand
// on POSIX; on Windows the command line's own, read as UTF-16, so that any
// name (a file dropped on the program) comes whole.
std::vector<std::string> program_arguments(int argc, char** argv);

// Whether `argument` asks for the usage: "--help" or "-h", and "/?" on Windows.
bool asks_for_help(const std::string& argument);

}  // namespace deckfetch::base
