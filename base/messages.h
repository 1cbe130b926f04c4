// base/messages.h: the program's own words (errors, hints, progress) in the
// user's language, Chinese or English, from its message catalogue. The
// output lines (menu, addresses, counts, completion lines) never pass here.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace deckfetch::base {

// Chooses the messages' language from the user's settings (gettext's on
// Linux, the display language on Windows); only LC_MESSAGES changes. The
// entry calls it once; until then, or without a catalogue, they are English.
void start_messages();

// On Windows, whether the display language `language` (a LANGID) reads the
// catalogue, which is Simplified Chinese: Chinese of China and of Singapore
// do; Traditional Chinese stays English, as zh_TW does on Linux.
bool reads_the_catalogue(unsigned short language);

// The translation of `english` in the run's language, or `english` itself
// (the same pointer) when the catalogue has none. Valid for the run.
const char* translation(const char* english);

// Whether the catalogue translates `english` into the run's language.
inline bool is_translated(const char* english) { return translation(english) != english; }

// `text` with each "%s" replaced by the next of the `count` `values`, each
// "%N$s" by the Nth, and "%%" by "%". Any other "%" stays as it is, and so
// does a directive without a value.
std::string fill_in(std::string_view text, const std::string_view* values, size_t count);

// `english`, a C format whose directives are all "%s", in the run's
// language and filled in with `values`. Every literal given here is a
// message of the catalogue (po/deckfetch.pot).
template <class... Values>
std::string message(const char* english, const Values&... values) {
  const std::array<std::string_view, sizeof...(Values)> all{std::string_view(values)...};
  return fill_in(translation(english), all.data(), all.size());
}

// The C library's words for the errno value `error` in the run's language:
// strerror's (glibc translates them); on Windows, whose C library has English
// alone, the catalogue's for the errors of storing a file, else strerror's.
std::string error_words(int error);

// `error`'s words: error_words() for an errno value, message() for another.
std::string error_words(const std::error_code& error);

// Marks `english` as a message of the catalogue that is looked up later,
// from a table; returns it as it is.
constexpr const char* message_id(const char* english) { return english; }

}  // namespace deckfetch::base
