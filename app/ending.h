// app/ending.h: the last line of a run, on standard error, saying what it
// stored: after a signal always, after a whole walk on a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "app/harvest.h"

namespace deckfetch::app {

// The line for a run that `cause` (base::interruption_cause()) ended: the
// download `record` had under way, or what it stored ("nothing" too).
std::string interruption_words(const std::string& cause, const run_record& record);

// The line for a whole walk that took `seconds`: the files stored, their
// bytes and the time; or that the listing pages held no template, with
// page 1's status when it was not 200.
std::string ending_words(const run_record& record, std::int64_t seconds);

// "5 s", "1 min 04 s", "2 h 03 min 09 s".
std::string duration_words(std::int64_t seconds);

}  // namespace deckfetch::app
