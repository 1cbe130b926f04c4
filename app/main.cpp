// The entry: sets up the console and the HTTP client, runs the crawl, and is
// the one place that reports a failure and picks the exit status.
#include <exception>
#include <string>

#include "app/crawl.h"
#include "console.h"
#include "interrupt.h"
#include "settings.h"
#include "site/http.h"

#ifndef DECKFETCH_SITE_ADDRESS
#error "DECKFETCH_SITE_ADDRESS names the template site; the build sets it"
#endif

int main() {
  int status = 1;
  try {
    deckfetch::start_console();
    deckfetch::site::start_http();
    deckfetch::watch_for_interrupts();
    deckfetch::run_settings settings;
    settings.site_address = DECKFETCH_SITE_ADDRESS;
    deckfetch::app::main(settings, deckfetch::console_input(), deckfetch::console_output());
    status = 0;
  } catch (const std::exception& e) {
    deckfetch::console_output().flush();
    deckfetch::write_error_output("deckfetch: error: " + std::string(e.what()) + deckfetch::line_end);
    if (const int signal = deckfetch::interrupting_signal()) status = 128 + signal;
  }
  deckfetch::site::stop_http();
  return status;
}
