#include "net/progress.h"

#include "base/console.h"

#include <cstdio>

namespace deckfetch::net {

namespace {

constexpr size_t name_bytes = 60;
constexpr auto redraw_every = std::chrono::milliseconds(250);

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

progress start_progress(const std::string& name) {
  progress p;
  p.on_terminal = !name.empty() && base::error_output_is_terminal();
  size_t cut = std::min(name.size(), name_bytes);
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  p.name = name.substr(0, cut) + (cut < name.size() ? "…" : "");
  p.started = std::chrono::steady_clock::now();
  return p;
}

std::string progress_text(const std::string& name, std::int64_t bytes, std::int64_t total,
                          double seconds) {
  std::string text = name + "  " + size_text(static_cast<double>(bytes));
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
    base::write_error_output("\r" + progress_text(p.name, bytes, total, seconds) + "\033[K");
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
