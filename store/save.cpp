#include "store/save.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/failure.h"
#include "net/http.h"
#include "store/files.h"
#include "store/names.h"

namespace deckfetch::store {

namespace {

struct file_sink {
  std::FILE* file;
  const std::string* storing;  // "storing <name> in <folder>"
  std::string error;
  std::int64_t received = 0;  // bytes written into `file`
};

size_t write_to_file(char* data, size_t size, size_t count, void* context) noexcept {
  auto* sink = static_cast<file_sink*>(context);
  const size_t written = std::fwrite(data, size, count, sink->file);
  sink->received += static_cast<std::int64_t>(written * size);
  if (written != count) {
    try {
      sink->error = *sink->storing + ": " + failure_reason();
    } catch (...) {  // out of memory: the transfer still stops, with libcurl's words
    }
  }
  return written * size;
}

bool same_bytes(const std::string& a, const std::string& b) {
  using file = std::unique_ptr<std::FILE, decltype(&std::fclose)>;
  const file x(open_for_reading(a), &std::fclose), y(open_for_reading(b), &std::fclose);
  if (!x || !y) return false;
  std::vector<char> p(64 * 1024), q(64 * 1024);
  for (;;) {
    const size_t m = std::fread(p.data(), 1, p.size(), x.get());
    const size_t n = std::fread(q.data(), 1, q.size(), y.get());
    if (m != n || std::memcmp(p.data(), q.data(), m) != 0) return false;
    if (m < p.size()) return std::feof(x.get()) && std::feof(y.get());
  }
}

}  // namespace

std::string save_download(const std::string& link, const std::string& referrer, const std::string& folder,
                          std::string_view title, std::string_view extension,
                          const base::transfer_limits& limits, const std::string& progress_where) {
  const auto storing = [&](const std::string& name) { return "storing " + name + " in " + folder; };
  const std::string first_name = file_name(title, extension);
  const std::string storing_first = storing(first_name);
  // What the user knows: the file being stored and the folder. The
  // temporary file is gone by the time the message is read.
  const auto fail = [&] { return base::failure(storing_first + ": " + failure_reason()); };

  // Destroyed in the reverse order: the buffer outlives the file. The HTTP
  // client hands the body over in pieces of up to 512 KiB; gathering them
  // into writes of 1 MiB keeps the disk side at the network's pace.
  std::vector<char> write_buffer(1 << 20);
  temporary_file temp;
  const auto discard = [](temporary_file* t) { discard_temporary(*t); };
  std::unique_ptr<temporary_file, decltype(discard)> unfinished(nullptr, discard);
  for (unsigned attempt = 0; !temp.file; ++attempt) {
    temp = create_temporary(folder + temporary_name(process_id(), attempt));
    if (!temp.file && (errno != EEXIST || attempt == 1000)) throw fail();
  }
  unfinished.reset(&temp);

  std::setvbuf(temp.file, write_buffer.data(), _IOFBF, write_buffer.size());
  file_sink sink{temp.file, &storing_first, {}};
  net::http_get(link, {{}, true, first_name, progress_where}, limits,
                {write_to_file, &sink, &sink.error}, "downloading");
  // Bytes on the disk before the name, the name on the disk before the
  // caller reports the file as stored.
  if (!sync_temporary(temp)) throw fail();
  // What the disk holds is what came, whatever the C runtime or the file
  // system made of it.
  if (const std::int64_t size = stored_size(temp); size != sink.received)
    throw base::failure(storing_first + ": " +
                        (size < 0 ? failure_reason()
                                  : "the file holds " + std::to_string(size) + " of the " +
                                        std::to_string(sink.received) + " bytes received"));

  for (unsigned n = 1;; ++n) {
    const std::string name = file_name(title, extension, n);
    const std::string path = folder + name;
    if (place_temporary(temp, path, storing(name))) {
      unfinished.release();
      sync_folder(folder, storing(name));
    } else if (!same_bytes(path, temp.path)) {
      continue;
    }
    mark_origin(path, link, referrer);
    return path;
  }
}

}  // namespace deckfetch::store
