// base/console.h: the console the program talks through: its lines on
// standard output, the answer from standard input, reports on standard
// error. Text is UTF-8 inside the program whatever the console's code page.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace deckfetch::base {

// The platform's line end: "\n", or "\r\n" on Windows.
extern const char* const line_end;

// Standard output and standard input, set up for UTF-8 text, and standard
// error for escape codes where it can be. Call start_console() once before
// using them.
void start_console();
std::ostream& console_output();
std::istream& console_input();

// Writes `text` to `out`, standard output, and flushes it. Throws failure
// when it cannot (a full disk, a closed file): no line the run reports is
// lost without the run failing.
void write_output(std::ostream& out, std::string_view text);

// Why the write to standard output just made failed, in the system's words
// (on Windows with the error's number); empty when nothing says why.
std::string output_failure_reason();

// Whether standard error is a terminal or a console (where the progress line
// goes).
bool error_output_is_terminal();

// The width in columns of the terminal or console window standard error is
// on, asked again once the terminal says its size changed; 80 when it does
// not tell.
int error_output_columns();

// Whether standard error shows escape codes such as "\033[K" rather than
// their text: a Windows 7 or 8.1 console does not.
bool error_output_takes_escape_codes();

// Whether standard output is a terminal rather than a file or a pipe.
bool output_is_terminal();

// Notes that the progress line was erased after a signal came, and with it
// the "^C" the terminal echoed on it; echo_erased() then tells the entry
// that its last line needs no line end before it.
void note_echo_erased() noexcept;
bool echo_erased() noexcept;

// Writes `text` to standard error as it stands. Never throws.
void write_error_output(std::string_view text) noexcept;

}  // namespace deckfetch::base
