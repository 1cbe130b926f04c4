// base/interrupt.h: the signals that end the run end it cleanly: the
// transfer or pause under way stops, its failure unwinds (removing any
// unfinished file), and the entry exits with 128 plus the signal's number.
#pragma once

#include <string>
#include <vector>

namespace deckfetch::base {

// Catches, where they are at their default, the signals from outside that
// would end the run (docs/design.md, "Signals"), and ignores SIGXFSZ; on
// Windows the console's events, as SIGINT and SIGTERM. The entry calls it once.
void watch_for_interrupts();

// The signals watch_for_interrupts() catches: those a wait must let through
// (store/pause.h). Empty on Windows.
std::vector<int> watched_signals();

// The signal that asked the run to end, or 0.
int interrupting_signal();

// Whether that signal was SIGPIPE, a closed output's: the run then ends
// without an error line, as a program that SIGPIPE ends. False on Windows.
bool interrupted_silently();

// "interrupted by SIGINT", "… by SIGTERM" and so on, for the signal that
// came.
std::string interruption();

// Throws failure "`doing`: interrupted by SIG…" once a signal came.
void throw_if_interrupted(const std::string& doing);

}  // namespace deckfetch::base
