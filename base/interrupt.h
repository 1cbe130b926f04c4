// base/interrupt.h: the signals that end the run end it cleanly: the
// transfer or pause under way stops, its failure unwinds (removing any
// unfinished file), and the entry exits with 128 plus the signal's number.
#pragma once

#include <string>
#include <vector>

namespace deckfetch::base {

// Catches from now on SIGINT, SIGTERM, SIGHUP (a closed terminal), SIGQUIT
// (Ctrl-\) and the other signals sent from outside whose default would end
// the run (SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGPROF, SIGVTALRM, SIGPOLL,
// SIGPWR), each only where it is at its default: one ignored from the start
// (nohup, a shell's background job) stays ignored. Ignores SIGXFSZ, so that
// a write past the file-size limit fails as a full disk does. SIGPIPE keeps
// its default: it comes only while a line is written, when no unfinished
// file exists. On Windows the console's events stand for SIGINT and
// SIGTERM. The entry calls it once.
void watch_for_interrupts();

// The signals watch_for_interrupts() catches: those a wait must let through
// (store/pause.h). Empty on Windows.
std::vector<int> watched_signals();

// The signal that asked the run to end, or 0.
int interrupting_signal();

// "interrupted by SIGINT", "… by SIGTERM" and so on, for the signal that
// came.
std::string interruption();

// Throws failure "`doing`: interrupted by SIG…" once a signal came.
void throw_if_interrupted(const std::string& doing);

}  // namespace deckfetch::base
