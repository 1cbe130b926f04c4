/*
 * Sets or removes one test environment variable, overwriting any value already there.
 */
#include "tests/environment.h"

#include <cstdlib>

namespace deckfetch::tests {

void set_variable(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

}  // namespace deckfetch::tests
