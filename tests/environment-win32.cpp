#include "tests/environment.h"

#include <cstdlib>

namespace deckfetch::tests {

// An empty value removes a variable from the C runtime's environment.
void set_variable(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

}  // namespace deckfetch::tests
