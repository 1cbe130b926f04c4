// tests/environment.h: the C runtime's environment, changed by a test;
// defined in tests/environment-posix.cpp and tests/environment-win32.cpp.
#pragma once

namespace deckfetch::tests {

// Sets the variable `name` to `value`, or removes it when `value` is null.
void set_variable(const char* name, const char* value);

}  // namespace deckfetch::tests
