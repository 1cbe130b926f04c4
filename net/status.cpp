/*
 * Reads the code from a status line of HTTP's strict form, and words why an answer fails: an
 * unreadable status line, a download status other than a whole file, or a page status that ends
 * the run.
 */
#include "net/status.h"

#include "base/messages.h"
#include "net/content_length.h"

namespace deckfetch::net {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<long> status_of(std::string_view line) {
  // One "\n", then one "\r", is taken off, so lines ending in "\r\n", "\n" or nothing all parse
  // alike.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  constexpr std::string_view name = "HTTP/";
  // Fixed offsets: "HTTP/" at 0 to 4, version digits at 5 and 7, one blank at 8, the code at 9 to
  // 11; "HTTP/1.1  404" fails because offset 9 holds a blank.
  if (line.size() < 12 || line.substr(0, name.size()) != name || !is_digit(line[5]) || line[6] != '.' ||
      !is_digit(line[7]) || line[8] != ' ' || !is_digit(line[9]) || !is_digit(line[10]) || !is_digit(line[11]))
    return std::nullopt;
  // A 13th character must be a blank, which turns away "2000" and "200OK" while a bare "HTTP/1.1
  // 200" passes.
  if (line.size() > 12 && line[12] != ' ') return std::nullopt;
  // For "404": 4 * 100 + 0 * 10 + 4 = 404.
  return (line[9] - '0') * 100L + (line[10] - '0') * 10L + (line[11] - '0');
}

std::string unreadable_status_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return base::message("the answer's status line \"%s\" cannot be read", quotable(line));
}

bool is_refused_status(long status) { return status != 200 && status != 203; }

std::string refused_status(long status) {
  return base::message("The requested URL returned error: %s", std::to_string(status));
}

// Anything under 200, 0 included, counts as a final 1xx.
bool is_refused_page_status(long status) { return status < 200 || status == 426 || status == 429 || status >= 500; }

std::string refused_page(long status, const std::optional<std::string>& retry_after) {
  if (retry_after)
    return base::message(
        "the site answered with status %s instead of the page, asking to retry after \"%s\"; a later run "
        "counts the downloads already stored as stored",
        std::to_string(status), quotable(*retry_after));
  return base::message(
      "the site answered with status %s instead of the page; a later run counts the downloads already stored as "
      "stored",
      std::to_string(status));
}

}  // namespace deckfetch::net
