/*
 * Checks the closing lines of a run. Each row builds a run_record through record_of and compares
 * the exact text ending_words or interruption_words makes of it, so a change of wording or of the
 * order of its parts shows up here.
 */
#include "app/ending.h"

#include <gtest/gtest.h>

namespace deckfetch::app {
namespace {

// An empty unfinished name, the default, means that no download was under way.
run_record record_of(std::uint64_t files, std::int64_t bytes, std::uint64_t files_there, std::uint64_t templates,
                     long status, const char* unfinished = "") {
  run_record r;
  r.downloads.files = files;
  r.downloads.bytes = bytes;
  r.downloads.files_there = files_there;
  r.downloads.unfinished = unfinished;
  r.templates = templates;
  r.first_page_status = status;
  return r;
}

TEST(EndingWords, SayWhatTheWalkStoredOrWhyNothing) {
  struct row {
    run_record record;
    const char* expected;
  };
  // The bytes are rendered in binary units: 39951155 / 1048576 ≈ 38.1 MiB. Rows that stored
  // nothing leave out the time. Status 0 means page 1 never answered, so no HTTP code is quoted
  // for it.
  const row rows[] = {
      {record_of(12, 39951155, 0, 12, 200), "downloaded 12 files, 38.1 MiB, in 1 min 04 s"},
      {record_of(1, 2048, 0, 1, 200), "downloaded 1 file, 2.0 KiB, in 1 min 04 s"},
      {record_of(2, 300, 1, 3, 200),
       "downloaded 2 files, 300 B; 1 file was there already with the same bytes, in 1 min 04 s"},
      {record_of(0, 0, 3, 3, 200),
       "nothing new was downloaded; 3 files were there already with the same bytes, "
       "in 1 min 04 s"},
      {record_of(0, 0, 0, 2, 200), "2 templates found, none with a download link"},
      {record_of(0, 0, 0, 1, 200), "1 template found, without a download link"},
      {record_of(0, 0, 0, 0, 200), "no template was found on the listing pages"},
      // a listing page count of 0 walks no page past the first
      {record_of(0, 0, 0, 0, 404), "no template was found on the listing pages (page 1 answered HTTP 404)"},
      {record_of(0, 0, 0, 0, 0), "no template was found on the listing pages"},
  };
  // 64 seconds is 1 minute and 4 s, so each storing row ends in "1 min 04 s".
  for (const row& r : rows) EXPECT_EQ(r.expected, ending_words(r.record, 64)) << r.expected;
}

TEST(InterruptionWords, SayWhatWasUnderWayAndWhatWasStored) {
  struct row {
    run_record record;
    const char* expected;
  };
  // 3 << 20 is 3145728 bytes, shown as "3.0 MiB". The unfinished file comes before the tally and
  // joins it with "; ".
  const row rows[] = {
      {record_of(0, 0, 0, 0, 0), "interrupted by Ctrl-C; nothing was downloaded"},
      {record_of(0, 0, 0, 3, 200, "慢速模板.zip"),
       "interrupted by Ctrl-C: 慢速模板.zip was not finished; the unfinished file was removed"},
      {record_of(3, 3 << 20, 0, 5, 200, "慢速模板.zip"),
       "interrupted by Ctrl-C: 慢速模板.zip was not finished; the unfinished file was removed; "
       "downloaded 3 files, 3.0 MiB"},
      {record_of(3, 3 << 20, 0, 5, 200), "interrupted by Ctrl-C; downloaded 3 files, 3.0 MiB"},
      {record_of(0, 0, 1, 5, 200),
       "interrupted by Ctrl-C; nothing new was downloaded; 1 file was there already with the same bytes"},
  };
  for (const row& r : rows) EXPECT_EQ(r.expected, interruption_words("interrupted by Ctrl-C", r.record)) << r.expected;
}

TEST(DurationWords, CountSecondsMinutesAndHours) {
  EXPECT_EQ("0 s", duration_words(0));
  EXPECT_EQ("59 s", duration_words(59));
  EXPECT_EQ("1 min 00 s", duration_words(60));
  EXPECT_EQ("59 min 59 s", duration_words(3599));
  EXPECT_EQ("1 h 00 min 00 s", duration_words(3600));
  // 26 h plus 189 s makes 93789 s. 189 s is 3 min 09 s, and the hours are not folded into days.
  EXPECT_EQ("26 h 03 min 09 s", duration_words(26 * 3600 + 189));
}

}  // namespace
}  // namespace deckfetch::app
