#include "net/progress.h"

#include <algorithm>
#include <cstdio>

#include "base/console.h"
#include "base/visible.h"

namespace deckfetch::net {

namespace {

// The line must fit an 80-column terminal, or each redraw leaves a line
// behind: the sizes and the rate take up to 32 columns.
constexpr size_t line_columns = 79, figures_columns = 32, least_name_columns = 12;
constexpr auto redraw_every = std::chrono::milliseconds(250);

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Columns a terminal gives `text`: one a character, two for those of three
// or four UTF-8 bytes (Chinese text, the bulk of names), which is near
// enough for a line to fit.
size_t columns(std::string_view text) {
  size_t n = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    n += is_continuation(b) ? 0 : b >= 0xE0 ? 2 : 1;
  }
  return n;
}

std::string size_text(double bytes) {
  static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  size_t unit = 0;
  while (bytes >= 1024 && unit + 1 < std::size(units)) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return text;
}

}  // namespace

progress start_progress(const std::string& name, const std::string& where) {
  progress p;
  p.on_terminal = !name.empty() && base::error_output_is_terminal();
  p.where = base::visible_controls(where);
  const std::string visible = base::visible_controls(name);
  const size_t taken = p.where.empty() ? 0 : columns(p.where) + 3;
  const size_t room = std::max(least_name_columns, line_columns - std::min(line_columns, taken + figures_columns));
  size_t cut = columns(visible) <= room ? visible.size() : 0;
  for (size_t used = 0; cut < visible.size();) {
    size_t next = cut + 1;
    while (next < visible.size() && is_continuation(static_cast<unsigned char>(visible[next]))) ++next;
    used += columns(std::string_view(visible).substr(cut, next - cut));
    if (used > room - 1) break;
    cut = next;
  }
  p.name = visible.substr(0, cut) + (cut < visible.size() ? "…" : "");
  p.started = std::chrono::steady_clock::now();
  return p;
}

std::string progress_text(const std::string& where, const std::string& name, std::int64_t bytes, std::int64_t total,
                          double seconds) {
  std::string text = (where.empty() ? "" : where + " · ") + name + "  " + size_text(static_cast<double>(bytes));
  if (total > 0) text += " / " + size_text(static_cast<double>(total));
  if (seconds > 0) text += "  " + size_text(static_cast<double>(bytes) / seconds) + "/s";
  return text;
}

void update_progress(progress& p, std::int64_t bytes, std::int64_t total) noexcept {
  if (!p.on_terminal) return;
  const auto now = std::chrono::steady_clock::now();
  if (p.drawn && now - p.last_drawn < redraw_every) return;
  try {
    const double seconds = std::chrono::duration<double>(now - p.started).count();
    base::write_error_output("\r" + progress_text(p.where, p.name, bytes, total, seconds) + "\033[K");
  } catch (...) {  // out of memory: the line is not worth failing for
    return;
  }
  p.drawn = true;
  p.last_drawn = now;
}

void end_progress(progress& p) noexcept {
  if (p.drawn) base::write_error_output("\r\033[K");
  p.drawn = false;
}

}  // namespace deckfetch::net
