/*
 * Stores one download for a run. It checks the link, makes the download folder when it is missing,
 * and saves the file through save_download(). It then counts the result in the tally, writes the
 * completion line and pauses, for longer after a new folder was made.
 */
#include "store/store.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/failure.h"
#include "base/messages.h"
#include "net/http.h"
#include "store/completion_line.h"
#include "store/names.h"
#include "store/pause.h"
#include "store/save.h"
#include "store/stored_file.h"

namespace deckfetch::store {

void store_download(const std::string& link, const std::string& title, const std::vector<std::string>& links,
                    const std::string& referrer, const net::transfer_limits& limits, std::ostream& out,
                    download_tally& tally, const std::string& progress_where) {
  // extension_of() runs before the http check, so a failure it throws comes first.
  const std::string extension = extension_of(link);
  if (!net::is_http_address(link))
    throw base::failure(base::message("download link %s is not an http or https address", link));

  const std::string folder = download_folder;
  std::error_code ec;
  const auto folder_path = native_path(folder);
  // With ec, a folder that cannot be checked fails here and is not taken as missing.
  const bool folder_was_there = std::filesystem::exists(folder_path, ec);
  if (ec) throw base::failure(base::message("looking for folder %s: %s", folder, base::error_words(ec)));
  if (!folder_was_there) make_folder(folder);

  // save_download() marks the file with its origin before it returns, so a
  // file the line below reports as stored carries it.
  tally.unfinished = file_name(title, extension);
  const saved_file saved = save_download(link, referrer, folder, title, extension, limits, progress_where);
  tally.unfinished.clear();
  // A file found with the same bytes adds no bytes to the tally.
  if (saved.was_there) {
    ++tally.files_there;
  } else {
    ++tally.files;
    tally.bytes += saved.bytes;
  }
  base::write_output(out, completion_line(links, title, base::output_is_terminal()) + base::line_end);
  pause_seconds(folder_was_there ? pause_seconds_after_download : pause_seconds_after_new_folder);
}

}  // namespace deckfetch::store
