// The entry: sets up libcurl, runs the crawl, and is the one place that
// reports a failure and picks the exit status.
#include <curl/curl.h>

#include <exception>
#include <iostream>

#include "app/crawl.h"
#include "interrupt.h"
#include "settings.h"

#ifndef DECKFETCH_SITE_ADDRESS
#error "DECKFETCH_SITE_ADDRESS names the template site; the build sets it"
#endif

int main() {
  // Console text goes out as UTF-8 bytes whatever the locale.
  std::ios::sync_with_stdio(false);
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::cerr << "deckfetch: error: cannot start libcurl\n";
    return 1;
  }
  int status = 1;
  try {
    deckfetch::watch_for_interrupts();
    deckfetch::run_settings settings;
    settings.site_address = DECKFETCH_SITE_ADDRESS;
    deckfetch::app::main(settings, std::cin, std::cout);
    status = 0;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "deckfetch: error: " << e.what() << '\n';
    if (const int signal = deckfetch::interrupting_signal()) status = 128 + signal;
  }
  curl_global_cleanup();
  return status;
}
