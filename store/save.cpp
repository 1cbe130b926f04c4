#include "store/save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
};

size_t write_to_file(char* data, size_t size, size_t count, void* context) noexcept {
  auto* sink = static_cast<file_sink*>(context);
  const size_t written = std::fwrite(data, size, count, sink->file);
  if (written != count) {
    try {
      sink->error = *sink->storing + ": " + std::strerror(errno);
    } catch (...) {  // out of memory: the transfer still stops, with libcurl's words
    }
  }
  return written * size;
}

// What the user knows: the file being stored and the folder, then the
// temporary file the trouble came from.
std::string os_error(const std::string& storing, const std::string& temp) {
  return storing + ": " + std::strerror(errno) + " (temporary file " + temp + ")";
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
  std::string temp;
  const auto remove_file = [](const std::string* path) {
    std::error_code ignored;
    std::filesystem::remove(native_path(*path), ignored);
  };
  // Destroyed in the reverse order: the file is closed before it is removed
  // (Windows cannot remove an open file), and the buffer outlives both.
  // The HTTP client hands the body over in small pieces (16 KiB with
  // libcurl); gathering them into large writes keeps the disk side at the
  // network's pace.
  std::vector<char> write_buffer(1 << 20);
  std::unique_ptr<const std::string, decltype(remove_file)> unfinished(nullptr, remove_file);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(nullptr, &std::fclose);
  const std::string first_name = file_name(title, extension);
  const std::string storing_first = storing(first_name);
  for (unsigned attempt = 0; !file; ++attempt) {
    temp = folder + temporary_name(process_id(), attempt);
    file.reset(open_new_file(temp));
    if (!file && (errno != EEXIST || attempt == 1000)) throw base::failure(os_error(storing_first, temp));
  }
  unfinished.reset(&temp);

  std::setvbuf(file.get(), write_buffer.data(), _IOFBF, write_buffer.size());
  file_sink sink{file.get(), &storing_first, {}};
  net::http_get(link, {{}, true, first_name, progress_where}, limits,
                {write_to_file, &sink, &sink.error}, "downloading");
  if (std::fclose(file.release()) != 0) throw base::failure(os_error(storing_first, temp));

  for (unsigned n = 1;; ++n) {
    const std::string name = file_name(title, extension, n);
    const std::string path = folder + name;
    const bool placed = place_without_replacing(temp, path, storing(name));
    if (placed) unfinished.release();
    if (placed || same_bytes(path, temp)) {
      // The file stays when marking fails; it is complete.
      mark_origin(path, link, referrer, storing(name) + ": marking where it came from");
      return path;
    }
  }
}

}  // namespace deckfetch::store
