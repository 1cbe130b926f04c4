// The entry: sets up the messages' language, the console and the HTTP
// client, runs the crawl, and is the one place that reports a failure and
// picks the exit status. A console window of the program's own stays open
// until Enter.
#include <exception>
#include <string>

#include "app/crawl.h"
#include "base/clean_up.h"
#include "base/console.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "base/settings.h"
#include "base/visible.h"
#include "base/window.h"
#include "net/http.h"

#if !defined(DECKFETCH_SITE_ADDRESS) || !defined(DECKFETCH_PLACEHOLDER_SITE_ADDRESS)
#error "DECKFETCH_SITE_ADDRESS names the template site; the build sets it"
#endif

namespace base = deckfetch::base;

namespace {

// A build never pointed at the site fails at its first fetch; say why.
std::string with_hint(const base::run_settings& settings, std::string message) {
  const std::string host = settings.site_address.substr(settings.site_address.find("://") + 3);
  if (settings.site_address == DECKFETCH_PLACEHOLDER_SITE_ADDRESS &&
      message.find(base::message("Could not resolve host: %s", host)) != std::string::npos)
    message = base::message("%s (this build's SITE_ADDRESS is the placeholder; see README)", message);
  return message;
}

}  // namespace

int main() {
  base::start_messages();
  int status = 1;
  base::run_settings settings;
  settings.site_address = DECKFETCH_SITE_ADDRESS;
  const bool own_window = base::window_is_own();
  try {
    base::start_console();
    deckfetch::net::start_http();
    base::watch_for_interrupts();
    deckfetch::app::main(settings, base::console_input(), base::console_output());
    status = 0;
  } catch (const std::exception& e) {
    base::console_output().flush();
    // Judged before the line is written, which may itself meet a closed pipe.
    const int signal = base::interrupting_signal();
    if (signal) status = 128 + signal;
    // The line quotes links, titles and addresses from the site: a terminal
    // shows their control characters rather than acting on them.
    const std::string message = with_hint(settings, e.what());
    if (!base::interrupted_silently())
      base::write_error_output(
          "deckfetch: " +
          base::message("error: %s", base::error_output_is_terminal() ? base::visible_controls(message) : message) +
          base::line_end);
  }
  deckfetch::net::stop_http();
  base::console_output().flush();
  // Nothing is left to remove: a closing window may end the process now.
  base::signal_clean_up_done(base::run_clean_up());
  // Started from Explorer, the window would close with the last line unread.
  if (own_window) base::wait_for_enter();
  return status;
}
