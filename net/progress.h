// net/progress.h: the live progress line of a download, on standard error
// when that is a terminal and nowhere otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace deckfetch::net {

struct progress {
  std::string where;  // where the run is: "page 2/7 · template 4/20"
  std::string name;  // the file being downloaded, as a terminal may show it
  bool on_terminal = false;
  bool escape_codes = true;  // whether the terminal takes "\033[K"
  bool drawn = false;
  size_t drawn_columns = 0;  // of the line on the screen
  std::int64_t drawn_bytes = -1;  // the bytes it shows
  std::chrono::steady_clock::time_point started, last_drawn;
};

// A progress line for `name`, after `where` when that is set; it shows
// only when standard error is a terminal and `name` is not empty. Control
// characters of `name` show as \xNN, so a page cannot drive the terminal.
progress start_progress(const std::string& name, const std::string& where = {});

// Redraws the line with `bytes` received of `total` (0 when unknown), at
// most four times a second and once all of `total` is in, fitted to the
// terminal's width. Never throws.
void update_progress(progress& p, std::int64_t bytes, std::int64_t total) noexcept;

// Erases the line, so the next line of output starts clean.
void end_progress(progress& p) noexcept;

// The line for a terminal `columns` wide, in at most `columns` - 1 of them:
// where the run is, the name, then, when `total` is known, the percentage;
// the bytes so far and the total; the rate; the time left. What does not fit
// goes in this order: the name down to a few characters (cut with "…"), the
// rate, the where-text, the time left, the total, the bytes, the rest of the name.
std::string progress_text(const std::string& where, const std::string& name, std::int64_t bytes, std::int64_t total,
                          double seconds, int columns);

// The most columns a terminal gives the UTF-8 `text` (base::display_width);
// a byte that is no UTF-8 counts as the U+FFFD shown for it.
size_t display_columns(std::string_view text);

// What draws `line` over the start of a line of `drawn` columns and leaves
// none of them: with `escape_codes`, an erase-line ("\033[K") after it;
// without, blanks up to `drawn`.
std::string redraw_text(const std::string& line, size_t drawn, bool escape_codes);

// "512 B", "38.1 MiB": `bytes` (a rate too) in the largest binary unit it fills.
std::string size_text(double bytes);

// What erases a line of `drawn` columns and leaves the cursor at its start.
std::string erase_text(size_t drawn, bool escape_codes);

}  // namespace deckfetch::net
