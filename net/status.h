// net/status.h: the status line of an answer, and what a final status means
// to a download, which takes the file itself and nothing else, and to a page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace deckfetch::net {

// The status code of `line`, a status line with or without its line end,
// when it has HTTP's form: "HTTP/" digit "." digit, one blank, three digits,
// then a blank and a reason or nothing. Empty for any other line.
std::optional<long> status_of(std::string_view line);

// Why an answer whose status line `line` the program reads otherwise than
// its HTTP client fails: "the answer's status line "<line>" cannot be read".
std::string unreadable_status_line(std::string_view line);

// Whether a download fails on a final `status`: anything but 200 and 203
// (204 and 205 carry no file, 206 a part of one).
bool is_refused_status(long status);

// Why it fails: "The requested URL returned error: <status>".
std::string refused_status(long status);

// Whether a page answered with a final `status` ends the run: the site
// turns the request away for now (426, 429, every 5xx) or answers no GET
// (a final 1xx). A 404 or another 4xx page is read as any page.
bool is_refused_page_status(long status);

// Why it fails, naming `status` and the `retry_after` the site gave (quoted
// as given), and that a later run counts the downloads already stored.
std::string refused_page(long status, const std::optional<std::string>& retry_after);

}  // namespace deckfetch::net
