#include "store/save.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/messages.h"
#include "net/http.h"
#include "store/names.h"
#include "store/origin.h"
#include "store/stored_file.h"
#include "store/temporary_file.h"

namespace deckfetch::store {

namespace {

struct file_sink {
  temporary_file* file;
  const std::string* storing;  // "storing <name> in <folder>"
  std::string error;
  std::int64_t received = 0;  // bytes written into `file`
};

size_t write_to_file(char* data, size_t size, size_t count, void* context) noexcept {
  auto* sink = static_cast<file_sink*>(context);
  const size_t written = write_temporary(*sink->file, data, size * count);
  sink->received += static_cast<std::int64_t>(written);
  if (written != size * count) {
    try {
      sink->error = base::message("%s: %s", *sink->storing, failure_reason());
    } catch (...) {  // out of memory: the transfer still stops, with libcurl's words
    }
  }
  return written;
}

}  // namespace

bool same_bytes(temporary_file& t, std::FILE* other) {
  // A name that leads to the temporary file itself would hold its bytes, and
  // the download would go with the file; one that leads to another run's
  // would lose them when that run names its file.
  if (same_file(other, t.file) || held_by_a_run(other)) return false;
  // Read back through the handle held: a second open of a file held locked
  // for writing fails on shares that keep such locks per handle.
  if (std::fflush(t.file) != 0 || std::fseek(t.file, 0, SEEK_SET) != 0 || std::fseek(other, 0, SEEK_SET) != 0)
    return false;
  std::vector<char> p(64 * 1024), q(64 * 1024);
  for (;;) {
    const size_t m = std::fread(p.data(), 1, p.size(), t.file);
    const size_t n = std::fread(q.data(), 1, q.size(), other);
    if (m != n || std::memcmp(p.data(), q.data(), m) != 0) return false;
    if (m < p.size()) return std::feof(t.file) && std::feof(other);
  }
}

saved_file save_download(const std::string& link, const std::string& referrer, const std::string& folder,
                         std::string_view title, std::string_view extension, const net::transfer_limits& limits,
                         const std::string& progress_where) {
  // TRANSLATORS: a file name and a folder, before why storing failed.
  const auto storing = [&](const std::string& name) { return base::message("storing %s in %s", name, folder); };
  const std::string first_name = file_name(title, extension);
  const std::string storing_first = storing(first_name);
  // What the user knows: the file being stored and the folder. The
  // temporary file is gone by the time the message is read.
  const auto fail = [&] { return base::failure(base::message("%s: %s", storing_first, failure_reason())); };

  // Destroyed in the reverse order: the buffer outlives the file. The HTTP
  // client hands the body over in pieces of up to 512 KiB; gathering them
  // into writes of 1 MiB keeps the disk side at the network's pace.
  std::vector<char> write_buffer(1 << 20);
  temporary_file temp;
  const auto discard = [](temporary_file* t) { discard_temporary(*t); };
  std::unique_ptr<temporary_file, decltype(discard)> unfinished(nullptr, discard);
  for (unsigned attempt = 0; !temp.file; ++attempt) {
    temp = create_temporary(folder + temporary_name(process_id(), attempt));
    if (!temp.file && (errno != EEXIST || attempt == name_tries)) throw fail();
  }
  unfinished.reset(&temp);

  std::setvbuf(temp.file, write_buffer.data(), _IOFBF, write_buffer.size());
  file_sink sink{&temp, &storing_first, {}};
  // TRANSLATORS: stands before a download link in a failure.
  net::http_get(link, {{}, true, first_name, progress_where}, limits, {write_to_file, &sink, &sink.error, true},
                base::message("downloading"));
  // The mark before the sync, and both before the name: a file that has
  // its name is whole and marked. The name on the disk before the caller
  // reports the file as stored.
  mark_origin(temp.file, temp.path, link, referrer);
  if (!sync_temporary(temp)) throw fail();
  // What the disk holds is what came, whatever the C runtime or the file
  // system made of it.
  if (const std::int64_t size = stored_size(temp); size != sink.received)
    throw base::failure(base::message("%s: %s", storing_first,
                                      size < 0 ? failure_reason()
                                               : base::message("the file holds %s of the %s bytes received",
                                                               std::to_string(size), std::to_string(sink.received))));

  // A folder whose file system refuses a name (exFAT, FAT, an SMB or NTFS
  // share) gets it, and every later one, as Windows would have it.
  const auto refused = [&](unsigned n) {
    const std::string name = file_name(title, extension, n);
    const std::string portable = file_name(title, extension, n, name_form::portable);
    if (portable == name) {
      // TRANSLATORS: why a download could not be stored.
      const std::string why = base::message("the folder's file system refuses the name");
      return base::failure(base::message("%s: %s", storing(name), why));
    }
    // TRANSLATORS: why a download could not be stored; %s is its name with
    // Windows' rules applied.
    const std::string why = base::message("the folder's file system refuses the name, and %s too", portable);
    return base::failure(base::message("%s: %s", storing(name), why));
  };
  name_form form = name_form::platform;
  for (unsigned n = 1; n <= name_tries; ++n) {
    std::string name = file_name(title, extension, n, form);
    std::string path = folder + name;
    placement placed = place_temporary(temp, path, storing(name));
    if (placed == placement::refused && form == name_form::platform) {
      form = name_form::portable;
      if (std::string portable = file_name(title, extension, n, form); portable != name) {
        name = std::move(portable);
        path = folder + name;
        placed = place_temporary(temp, path, storing(name));
      }
    }
    if (placed == placement::refused) throw refused(n);
    if (placed == placement::placed) {
      // Named now: should the folder's sync fail, the file stays under its
      // name, whole and marked, and the failure ends the run without a line.
      static_cast<void>(unfinished.release());
      sync_folder(folder, storing(name));
      return {path, sink.received, false};
    }
    // Held until it is synced, and never reached through the name again.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> there(open_for_reading(path), &std::fclose);
    if (there && same_bytes(temp, there.get())) {
      // Put there by another program, or by a run killed before its folder
      // sync, the file may be no more lasting than this run's own would be.
      // One with other names may be anyone's, in this folder or not: it
      // counts as stored, but gets no mark.
      if (!has_other_names(there.get())) mark_origin(there.get(), path, link, referrer);
      if (!sync_stored(there.get())) throw base::failure(base::message("%s: %s", storing(name), failure_reason()));
      sync_folder(folder, storing(name));
      return {path, sink.received, true};
    }
  }
  // TRANSLATORS: the last name tried for a download, all before it taken.
  const std::string why = base::message("every name up to %s is taken", file_name(title, extension, name_tries));
  throw base::failure(base::message("%s: %s", storing_first, why));
}

}  // namespace deckfetch::store
