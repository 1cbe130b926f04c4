// base/interrupt.h: SIGINT and SIGTERM end the run cleanly: the transfer
// or pause under way stops, its failure unwinds (removing any unfinished
// file), and the entry exits with 128 plus the signal's number.
#pragma once

#include <string>

namespace deckfetch::base {

// Catches SIGINT and SIGTERM from now on. The entry calls it once.
void watch_for_interrupts();

// The signal that asked the run to end, or 0.
int interrupting_signal();

// "interrupted by SIGINT" or "interrupted by SIGTERM", for the signal that
// came.
std::string interruption();

// Throws failure "`doing`: interrupted by SIG…" once a signal came.
void throw_if_interrupted(const std::string& doing);

}  // namespace deckfetch::base
