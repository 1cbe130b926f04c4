// The entry: sets up the console and the HTTP client, runs the crawl, and is
// the one place that reports a failure and picks the exit status.
#include <exception>
#include <string>

#include "app/crawl.h"
#include "base/console.h"
#include "base/interrupt.h"
#include "base/settings.h"
#include "net/http.h"

#ifndef DECKFETCH_SITE_ADDRESS
#error "DECKFETCH_SITE_ADDRESS names the template site; the build sets it"
#endif

namespace base = deckfetch::base;

int main() {
  int status = 1;
  try {
    base::start_console();
    deckfetch::net::start_http();
    base::watch_for_interrupts();
    base::run_settings settings;
    settings.site_address = DECKFETCH_SITE_ADDRESS;
    deckfetch::app::main(settings, base::console_input(), base::console_output());
    status = 0;
  } catch (const std::exception& e) {
    base::console_output().flush();
    base::write_error_output("deckfetch: error: " + std::string(e.what()) + base::line_end);
    if (const int signal = base::interrupting_signal()) status = 128 + signal;
  }
  deckfetch::net::stop_http();
  return status;
}
