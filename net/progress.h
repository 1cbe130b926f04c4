// net/progress.h: the live progress line of a download, on standard error
// when that is a terminal and nowhere otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace deckfetch::net {

struct progress {
  std::string where;  // where the run is: "page 2/7 · template 4/20"
  std::string name;  // the file being downloaded, cut to fit a line
  bool on_terminal = false;
  bool drawn = false;
  std::chrono::steady_clock::time_point started, last_drawn;
};

// A progress line for `name`, after `where` when that is set; it shows
// only when standard error is a terminal and `name` is not empty. Control
// characters of `name` show as \xNN, so a page cannot drive the terminal.
progress start_progress(const std::string& name, const std::string& where = {});

// Redraws the line with `bytes` received of `total` (0 when unknown), at
// most four times a second. Never throws.
void update_progress(progress& p, std::int64_t bytes, std::int64_t total) noexcept;

// Erases the line, so the next line of output starts clean.
void end_progress(progress& p) noexcept;

// The text of the line: where the run is, the name, bytes so far, the total
// when known, the rate.
std::string progress_text(const std::string& where, const std::string& name, std::int64_t bytes, std::int64_t total,
                          double seconds);

}  // namespace deckfetch::net
