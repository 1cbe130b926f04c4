// base/console-win32.h: how the Windows console is set up for the progress
// line.
#pragma once

namespace deckfetch::base {

// Whether a console shows escape codes, after SetConsoleMode was asked for
// ENABLE_VIRTUAL_TERMINAL_PROCESSING: only when that call succeeded
// (`mode_set`) and the mode read back (`mode`) holds it. Windows 7 and 8.1
// refuse it.
bool shows_escape_codes(bool mode_set, unsigned long mode);

}  // namespace deckfetch::base
