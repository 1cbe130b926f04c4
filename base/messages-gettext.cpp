#include "base/messages.h"

#include <libintl.h>

#include <clocale>
#include <cstring>

#ifndef DECKFETCH_LOCALE_DIR
#error "DECKFETCH_LOCALE_DIR is the installed share/locale folder; the build sets it"
#endif

namespace deckfetch::base {

namespace {

constexpr const char* domain = "deckfetch";

}  // namespace

void start_messages() {
  std::setlocale(LC_MESSAGES, "");
  bindtextdomain(domain, DECKFETCH_LOCALE_DIR);
  // LC_CTYPE stays "C", so that nothing but the words changes with the
  // locale; gettext would then turn every Chinese character into "?". The
  // program's text is UTF-8 whatever the locale, so its catalogue and the C
  // library's (strerror) are asked for UTF-8.
  bind_textdomain_codeset(domain, "UTF-8");
  bind_textdomain_codeset("libc", "UTF-8");
}

const char* translation(const char* english) { return dgettext(domain, english); }

std::string error_words(int error) { return std::strerror(error); }

}  // namespace deckfetch::base
