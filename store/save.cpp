#include "store/save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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
  std::string error;
};

size_t write_to_file(char* data, size_t size, size_t count, void* context) noexcept {
  auto* sink = static_cast<file_sink*>(context);
  const size_t written = std::fwrite(data, size, count, sink->file);
  if (written != count) sink->error = std::string("writing: ") + std::strerror(errno);
  return written * size;
}

std::string os_error(const std::string& doing, const std::string& path) {
  return doing + " " + path + ": " + std::strerror(errno);
}

bool same_bytes(const std::string& a, const std::string& b) {
  const auto pa = native_path(a), pb = native_path(b);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(pa, ec) ||
      std::filesystem::file_size(pa, ec) != std::filesystem::file_size(pb, ec) || ec)
    return false;
  std::ifstream x(pa, std::ios::binary), y(pb, std::ios::binary);
  std::vector<char> p(64 * 1024), q(64 * 1024);
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() ||
        std::memcmp(p.data(), q.data(), static_cast<size_t>(x.gcount())) != 0)
      return false;
  }
  return x.eof() && y.eof();
}

}  // namespace

std::string save_download(const std::string& link, const std::string& folder,
                          std::string_view title, std::string_view extension,
                          const base::transfer_limits& limits) {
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
  for (unsigned attempt = 0; !file; ++attempt) {
    temp = folder + temporary_name(process_id(), attempt);
    file.reset(open_new_file(temp));
    if (!file && (errno != EEXIST || attempt == 1000)) throw base::failure(os_error("creating", temp));
  }
  unfinished.reset(&temp);

  std::setvbuf(file.get(), write_buffer.data(), _IOFBF, write_buffer.size());
  file_sink sink{file.get(), {}};
  net::http_get(link, {{}, true, file_name(title, extension)}, limits,
                 {write_to_file, &sink, &sink.error}, "downloading");
  if (std::fclose(file.release()) != 0) throw base::failure(os_error("writing", temp));

  for (unsigned n = 1;; ++n) {
    const std::string path = folder + file_name(title, extension, n);
    if (place_without_replacing(temp, path)) {
      unfinished.release();
      return path;
    }
    if (same_bytes(path, temp)) return path;
  }
}

}  // namespace deckfetch::store
