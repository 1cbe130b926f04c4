// The entry: sets up the messages' language, the console and the HTTP
// client, answers its arguments or runs the crawl, and is the one place that
// reports a failure, an interruption or the end, and picks the exit status.
// A console window of the program's own stays open until Enter.
#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "app/crawl.h"
#include "app/ending.h"
#include "base/arguments.h"
#include "base/clean_up.h"
#include "base/console.h"
#include "base/failure.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "base/visible.h"
#include "base/window.h"
#include "net/http.h"
#include "store/names.h"

#if !defined(DECKFETCH_SITE_ADDRESS) || !defined(DECKFETCH_PLACEHOLDER_SITE_ADDRESS) || !defined(DECKFETCH_VERSION)
#error "DECKFETCH_SITE_ADDRESS names the template site, DECKFETCH_VERSION the release; the build sets them"
#endif

namespace base = deckfetch::base;

namespace {

// A build never pointed at the site fails at its first fetch; say why.
std::string with_hint(const deckfetch::app::run_settings& settings, std::string message) {
  const std::string host = settings.site_address.substr(settings.site_address.find("://") + 3);
  if (settings.site_address == DECKFETCH_PLACEHOLDER_SITE_ADDRESS &&
      message.find(base::message("Could not resolve host: %s", host)) != std::string::npos)
    message = base::message("%s (this build's SITE_ADDRESS is the placeholder; see README)", message);
  return message;
}

// One line of standard error, "deckfetch: " first. It may quote links,
// titles and addresses from the site: a terminal shows their control
// characters rather than acting on them.
void write_error_line(const std::string& words, const std::string& before = {}) {
  base::write_error_output(before + "deckfetch: " +
                           (base::error_output_is_terminal() ? base::visible_controls(words) : words) + base::line_end);
}

std::string usage_line() { return base::message("Usage: deckfetch [--help | --version]") + base::line_end; }

std::string help_text() {
  const std::vector<std::string> lines = {
      base::message("Downloads the presentation templates of one category of the template site."),
      base::message("Shows the categories, reads a category's number from standard input,"),
      base::message("and stores its templates in the folder %s.", deckfetch::store::download_folder),
      base::message("Exit status: 0 after a whole walk, 1 after a failure, 2 for a wrong argument,"),
      base::message("128 plus the signal that stopped it (130 after Ctrl-C), 141 for a closed output."),
      base::message("More in man deckfetch (on Windows, in 说明.txt or README.txt beside the program)."),
  };
  std::string text = usage_line();
  for (const std::string& line : lines) text += line + base::line_end;
  return text;
}

// The status for a run given `arguments`: 0 after writing the usage or the
// version, 2 after refusing the first it does not know.
int answer(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (base::asks_for_help(argument) || argument == "--version") continue;
    // TRANSLATORS: %s is what the user gave the program on its command line.
    write_error_line(base::message("error: unknown argument \"%s\"", argument));
    base::write_error_output(usage_line());
    return 2;
  }
  // As GNU tools do, a request for help wins over --version.
  const bool help = std::any_of(arguments.begin(), arguments.end(), base::asks_for_help);
  base::write_output(base::console_output(),
                     help ? help_text() : std::string("deckfetch ") + DECKFETCH_VERSION + base::line_end);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  base::start_messages();
  int status = 1;
  deckfetch::app::run_settings settings;
  settings.site_address = DECKFETCH_SITE_ADDRESS;
  const bool own_window = base::window_is_own();
  deckfetch::app::run_record record;
  const auto started = std::chrono::steady_clock::now();
  try {
    base::start_console();
    const std::vector<std::string> arguments = base::program_arguments(argc, argv);
    if (!arguments.empty()) {
      status = answer(arguments);
    } else {
      deckfetch::net::start_http();
      base::watch_for_interrupts();
      deckfetch::app::main(settings, base::console_input(), base::console_output(), record);
      status = 0;
      if (base::error_output_is_terminal()) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        write_error_line(deckfetch::app::ending_words(record, seconds.count()));
      }
    }
  } catch (const std::exception& e) {
    const auto* failure = dynamic_cast<const base::failure*>(&e);
    base::console_output().flush();
    // Judged before the line is written, which may itself meet a closed pipe.
    const int signal = base::interrupting_signal();
    if (signal) status = 128 + signal;
    if (!signal)
      write_error_line(base::message("error: %s", with_hint(settings, failure ? failure->words : e.what())));
    else if (!base::interrupted_silently())
      // Below the ^C the terminal showed, not after it.
      write_error_line(
          deckfetch::app::interruption_words(base::interruption_cause(), record),
          base::error_output_is_terminal() && base::interrupted_by_key() && !base::echo_erased() ? base::line_end : "");
  }
  deckfetch::net::stop_http();
  base::console_output().flush();
  // Nothing is left to remove: a closing window may end the process now.
  base::signal_clean_up_done(base::run_clean_up());
  // Started from Explorer, the window would close with the last line unread.
  if (own_window) base::wait_for_enter();
  return status;
}
