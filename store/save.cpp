#include "store/save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "failure.h"
#include "site/http.h"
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
  std::error_code ec;
  if (!std::filesystem::is_regular_file(a, ec) ||
      std::filesystem::file_size(a, ec) != std::filesystem::file_size(b, ec) || ec)
    return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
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

// Gives `temp` the name `path` unless that name is taken. False when taken.
bool place_without_replacing(const std::string& temp, const std::string& path) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) throw failure(os_error("saving", path));
  // The file system cannot rename without replacing; a hard link cannot
  // replace either.
  if (link(temp.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) return false;
    throw failure(os_error("saving", path));
  }
  std::remove(temp.c_str());
  return true;
}

}  // namespace

std::string save_download(const std::string& link, const std::string& folder,
                          std::string_view title, std::string_view extension,
                          const transfer_limits& limits) {
  std::string temp;
  // libcurl hands the body over 16 KiB at a time; gathering it into large
  // writes keeps the disk side at the network's pace. Declared before the
  // file, so it outlives it.
  std::vector<char> write_buffer(1 << 20);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(nullptr, &std::fclose);
  for (unsigned attempt = 0; !file; ++attempt) {
    temp = folder + temporary_name(static_cast<unsigned long>(getpid()), attempt);
    file.reset(std::fopen(temp.c_str(), "wbx"));
    if (!file && (errno != EEXIST || attempt == 1000)) throw failure(os_error("creating", temp));
  }
  const auto remove_file = [](const std::string* path) { std::remove(path->c_str()); };
  std::unique_ptr<const std::string, decltype(remove_file)> unfinished(&temp, remove_file);

  std::setvbuf(file.get(), write_buffer.data(), _IOFBF, write_buffer.size());
  file_sink sink{file.get(), {}};
  site::http_get(link, {{}, true, file_name(title, extension)}, limits,
                 {write_to_file, &sink, &sink.error}, "downloading");
  if (std::fclose(file.release()) != 0) throw failure(os_error("writing", temp));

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
