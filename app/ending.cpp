#include "app/ending.h"

#include "base/messages.h"
#include "net/progress.h"

namespace deckfetch::app {

namespace {

std::string two_digits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// "downloaded 3 files, 1.2 MiB", then the files found already there.
std::string stored_words(const store::download_tally& tally) {
  std::string words;
  if (tally.files == 0) {
    // TRANSLATORS: all this run's downloads were files already stored.
    words = base::message("nothing new was downloaded");
  } else {
    const std::string size = net::size_text(static_cast<double>(tally.bytes));
    words = tally.files == 1 ? base::message("downloaded 1 file, %s", size)
                             : base::message("downloaded %s files, %s", std::to_string(tally.files), size);
  }
  if (tally.files_there == 1) return base::message("%s; 1 file was there already with the same bytes", words);
  if (tally.files_there > 1)
    return base::message("%s; %s files were there already with the same bytes", words,
                         std::to_string(tally.files_there));
  return words;
}

bool stored_any(const store::download_tally& tally) { return tally.files + tally.files_there > 0; }

}  // namespace

std::string interruption_words(const std::string& cause, const run_record& record) {
  const store::download_tally& tally = record.downloads;
  if (!tally.unfinished.empty()) {
    // TRANSLATORS: what ended the run, then the file a download was under way for.
    const std::string words =
        base::message("%s: %s was not finished; the unfinished file was removed", cause, tally.unfinished);
    // TRANSLATORS: the words above, then what the run stored before.
    return stored_any(tally) ? base::message("%s; %s", words, stored_words(tally)) : words;
  }
  // TRANSLATORS: what ended the run, then what it stored.
  if (stored_any(tally)) return base::message("%s; %s", cause, stored_words(tally));
  return base::message("%s; nothing was downloaded", cause);
}

std::string ending_words(const run_record& record, std::int64_t seconds) {
  if (stored_any(record.downloads))
    // TRANSLATORS: what the run stored, then how long it took.
    return base::message("%s, in %s", stored_words(record.downloads), duration_words(seconds));
  if (record.templates == 1) return base::message("1 template found, without a download link");
  if (record.templates > 1)
    return base::message("%s templates found, none with a download link", std::to_string(record.templates));
  if (record.first_page_status != 200 && record.first_page_status != 0)
    return base::message("no template was found on the listing pages (page 1 answered HTTP %s)",
                         std::to_string(record.first_page_status));
  return base::message("no template was found on the listing pages");
}

std::string duration_words(std::int64_t seconds) {
  const std::string s = std::to_string(seconds % 60);
  // TRANSLATORS: how long the run took: seconds.
  if (seconds < 60) return base::message("%s s", s);
  const std::int64_t minutes = seconds / 60;
  // TRANSLATORS: how long the run took: minutes, then seconds in two digits.
  if (minutes < 60) return base::message("%s min %s s", std::to_string(minutes), two_digits(seconds % 60));
  // TRANSLATORS: how long the run took: hours, then minutes and seconds in two digits.
  return base::message("%s h %s min %s s", std::to_string(minutes / 60), two_digits(minutes % 60),
                       two_digits(seconds % 60));
}

}  // namespace deckfetch::app
