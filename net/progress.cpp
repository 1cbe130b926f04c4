#include "net/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "base/console.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "base/unicode_class.h"
#include "base/utf8.h"
#include "base/visible.h"

namespace deckfetch::net {

namespace {

constexpr size_t least_name_columns = 12;
constexpr auto redraw_every = std::chrono::milliseconds(250);

// The start of `text` that fits `room` columns, on a whole character, with
// the combining marks of the last one it keeps.
std::string_view fitting_start(std::string_view text, size_t room) {
  size_t used = 0, at = 0;
  while (at < text.size()) {
    const base::utf8_character c = base::utf8_at(text, at);
    const auto width = static_cast<size_t>(base::display_width(c.code_point));
    if (used + width > room) break;
    used += width;
    at += c.length;
  }
  return text.substr(0, at);
}

// `name` in `room` columns: whole, or cut with "…".
std::string cut_name(const std::string& name, size_t room) {
  if (display_columns(name) <= room) return name;
  const size_t ellipsis = display_columns("…");
  if (room < ellipsis) return {};
  return std::string(fitting_start(name, room - ellipsis)) + "…";
}

// "0:12", "12:34", "1:02:03", from the rate so far; empty when there is
// no rate yet, nothing left, or more than 99 hours.
std::string time_left_text(std::int64_t bytes, std::int64_t total, double seconds) {
  if (total <= 0 || bytes <= 0 || bytes >= total || seconds <= 0) return {};
  const double left = static_cast<double>(total - bytes) * seconds / static_cast<double>(bytes);
  if (left >= 100 * 3600) return {};
  const long s = std::lround(left);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return base::message("%s left", text);
}

// "42%" of a known `total`, never past 100%; empty when unknown.
std::string percent_text(std::int64_t bytes, std::int64_t total) {
  if (total <= 0) return {};
  const double share = std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total));
  return std::to_string(static_cast<int>(share * 100)) + "%";
}

void append_field(std::string& line, const std::string& field) {
  if (!field.empty()) line += "  " + field;
}

}  // namespace

size_t display_columns(std::string_view text) {
  size_t n = 0;
  for (size_t at = 0; at < text.size();) {
    const base::utf8_character c = base::utf8_at(text, at);
    n += static_cast<size_t>(base::display_width(c.code_point));
    at += c.length;
  }
  return n;
}

progress start_progress(const std::string& name, const std::string& where) {
  progress p;
  p.on_terminal = !name.empty() && base::error_output_is_terminal();
  p.escape_codes = base::error_output_takes_escape_codes();
  p.where = base::visible_controls(where);
  p.name = base::visible_controls(name);
  p.started = std::chrono::steady_clock::now();
  return p;
}

std::string progress_text(const std::string& where, const std::string& name, std::int64_t bytes, std::int64_t total,
                          double seconds, int columns) {
  const size_t room = columns > 1 ? static_cast<size_t>(columns) - 1 : 0;
  const std::string percent = percent_text(bytes, total);
  const std::string done = size_text(static_cast<double>(bytes));
  const std::string of = total > 0 ? " / " + size_text(static_cast<double>(total)) : "";
  const std::string rate = seconds > 0 ? size_text(static_cast<double>(bytes) / seconds) + "/s" : "";
  const std::string left = time_left_text(bytes, total, seconds);
  struct layout {
    bool where, rate, left, total, bytes;
  };
  static const layout layouts[] = {
      {true, true, true, true, true},    {true, false, true, true, true},    {false, false, true, true, true},
      {false, false, false, true, true}, {false, false, false, false, true}, {false, false, false, false, false},
  };
  const size_t least = std::min(least_name_columns, display_columns(name));
  for (const layout& l : layouts) {
    const std::string before = l.where && !where.empty() ? where + " · " : "";
    std::string after;
    append_field(after, percent);
    if (l.bytes || percent.empty()) append_field(after, done + (l.total ? of : ""));
    if (l.rate) append_field(after, rate);
    if (l.left) append_field(after, left);
    const size_t taken = display_columns(before) + display_columns(after);
    if (taken + least > room && &l != std::end(layouts) - 1) continue;
    const std::string shown = cut_name(name, room > taken ? room - taken : 0);
    if (before.empty() && shown.empty()) after.erase(0, 2);
    // A figure cut short would read as another number.
    const std::string line = before + shown + after;
    return display_columns(line) <= room ? line : std::string();
  }
  return {};
}

std::string redraw_text(const std::string& line, size_t drawn, bool escape_codes) {
  if (escape_codes) return "\r" + line + "\033[K";
  const size_t columns = display_columns(line);
  return "\r" + line + std::string(drawn > columns ? drawn - columns : 0, ' ');
}

std::string erase_text(size_t drawn, bool escape_codes) {
  return escape_codes ? "\r\033[K" : "\r" + std::string(drawn, ' ') + "\r";
}

void update_progress(progress& p, std::int64_t bytes, std::int64_t total) noexcept {
  if (!p.on_terminal) return;
  const auto now = std::chrono::steady_clock::now();
  // The last one shows 100% whenever it comes.
  const bool whole = total > 0 && bytes >= total && bytes != p.drawn_bytes;
  if (p.drawn && now - p.last_drawn < redraw_every && !whole) return;
  try {
    const double seconds = std::chrono::duration<double>(now - p.started).count();
    const int columns = base::error_output_columns();
    // Two columns stay free for the "^C" a terminal echoes after the line:
    // at the last column it would wrap, and the erase would miss the row.
    const std::string line = progress_text(p.where, p.name, bytes, total, seconds, columns - 2);
    // After the terminal narrowed, blanks up to the old length would wrap.
    const size_t drawn = std::min(p.drawn_columns, static_cast<size_t>(std::max(columns - 1, 0)));
    base::write_error_output(redraw_text(line, drawn, p.escape_codes));
    p.drawn_columns = display_columns(line);
    p.drawn_bytes = bytes;
  } catch (...) {  // out of memory: the line is not worth failing for
    return;
  }
  p.drawn = true;
  p.last_drawn = now;
}

void end_progress(progress& p) noexcept {
  if (!p.drawn) return;
  try {
    base::write_error_output(erase_text(p.drawn_columns, p.escape_codes));
    if (base::interrupting_signal()) base::note_echo_erased();
  } catch (...) {  // out of memory: the line stays
  }
  p.drawn = false;
}

std::string size_text(double amount) {
  static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  size_t unit = 0;
  while (amount >= 1024 && unit + 1 < std::size(units)) {
    amount /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", amount, units[unit]);
  return text;
}

}  // namespace deckfetch::net
