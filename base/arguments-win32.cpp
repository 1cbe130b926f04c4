/*
 * Splits the UTF-16 command line itself rather than using argv, narrowing each word to UTF-8, and
 * also takes "/?" as help.
 */
#include "base/arguments.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "base/utf16-win32.h"

namespace deckfetch::base {

std::vector<std::string> program_arguments(int, char**) {
  int count = 0;
  LPWSTR* const words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // A failed split yields no arguments.
  if (!words) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(narrow(words[i]));
  // The array from CommandLineToArgvW is one block freed with LocalFree.
  LocalFree(words);
  return arguments;
}

bool asks_for_help(const std::string& argument) { return argument == "--help" || argument == "-h" || argument == "/?"; }

}  // namespace deckfetch::base
