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

// Whether that signal came from a key the terminal echoes as it takes it
// ("^C", "^\\"), so that the line after it must start on a line of its own;
// false for one sent with kill.
bool interrupted_by_key();

// "interrupted": why a step that a signal stopped failed.
std::string interruption();

// What stopped the run, in the user's words: "interrupted by Ctrl-C",
// "terminated (SIGTERM)", "interrupted by SIGUSR1"; on Windows the console's
// event: Ctrl-C, Ctrl-Break, a closed window. Empty when nothing came.
std::string interruption_cause();

// Throws failure "`doing`: interrupted" once a signal came.
void throw_if_interrupted(const std::string& doing);

}  // namespace deckfetch::base
