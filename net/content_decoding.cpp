#include "net/content_decoding.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "base/messages.h"
#include "net/content_length.h"

namespace deckfetch::net {

struct coding_stage {
  z_stream z{};
  std::string name;  // as the head wrote it
  bool deflate = false;  // read as zlib's form first, raw deflate should that fail at once
  bool started = false;  // past the first bytes, where a deflate body may still be raw
  std::string seen;  // a deflate body's bytes until then, to be read again as raw
  bool fed = false;  // a byte of its data came
  bool ended = false;
  size_t trailer_left = 0;  // bytes after the end still taken, as the trailer of a raw deflate body
};

void end_stage(coding_stage* stage) noexcept {
  inflateEnd(&stage->z);
  delete stage;
}

namespace {

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The codings named in `content_encoding`, in the order they were applied.
std::vector<std::string> codings_of(std::string_view content_encoding) {
  std::vector<std::string> names;
  for (;;) {
    const size_t comma = content_encoding.find(',');
    const std::string_view name = trimmed(content_encoding.substr(0, comma));
    if (!name.empty()) names.emplace_back(name);
    if (comma == std::string_view::npos) return names;
    content_encoding.remove_prefix(comma + 1);
  }
}

bool is_refused(content_decoding& d, std::string why) {
  d.refusal = std::move(why);
  return false;
}

// Undoes `size` bytes at `data` through stage `i` and those after it, into
// `sink` after the last.
bool feed(content_decoding& d, size_t i, unsigned char* data, size_t size, const body_sink& sink) {
  if (i == d.stages.size()) {
    if (size == 0) return true;
    return sink.write(reinterpret_cast<char*>(data), 1, size, sink.context) == size;
  }
  coding_stage& s = *d.stages[i];
  const auto past_end = [&](size_t left) {
    const size_t trailer = std::min(left, s.trailer_left);
    s.trailer_left -= trailer;
    return left == trailer || is_refused(d, base::message("the page's %s data goes on past its end", quotable(s.name)));
  };
  if (s.ended) return past_end(size);
  s.fed = s.fed || size > 0;
  if (s.deflate && !s.started) s.seen.append(reinterpret_cast<char*>(data), size);
  unsigned char out[16384];
  for (;;) {
    if (s.z.avail_in == 0 && size > 0) {
      const size_t piece = std::min<size_t>(size, UINT_MAX);
      s.z.next_in = data;
      s.z.avail_in = static_cast<uInt>(piece);
      data += piece;
      size -= piece;
    }
    s.z.next_out = out;
    s.z.avail_out = sizeof out;
    const int status = inflate(&s.z, Z_NO_FLUSH);
    const size_t produced = sizeof out - s.z.avail_out;
    if (status == Z_DATA_ERROR && s.deflate && !s.started) {
      // As libcurl reads it: a deflate body without zlib's head is raw
      // deflate, with up to 4 bytes of a trailer of its own after its end.
      if (inflateReset2(&s.z, -MAX_WBITS) != Z_OK)
        return is_refused(d, base::message("the page's %s data cannot be decoded", quotable(s.name)));
      s.started = true;
      s.trailer_left = 4;
      std::string again = std::move(s.seen);
      s.seen.clear();
      s.z.avail_in = 0;
      return feed(d, i, reinterpret_cast<unsigned char*>(again.data()), again.size(), sink);
    }
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
      return is_refused(d, base::message("the page's %s data cannot be decoded", quotable(s.name)));
    if (!s.started && (produced > 0 || s.z.total_in >= 2)) {
      s.started = true;
      s.seen.clear();
      s.seen.shrink_to_fit();
    }
    if (produced > 0 && !feed(d, i + 1, out, produced, sink)) return false;
    if (status == Z_STREAM_END) {
      s.ended = true;
      const size_t left = s.z.avail_in + size;
      s.z.avail_in = 0;
      return past_end(left);
    }
    // Done once all is taken and nothing is held back for want of room.
    if (s.z.avail_in == 0 && size == 0 && s.z.avail_out != 0) return true;
  }
}

}  // namespace

std::vector<std::string> decoded_codings() { return {"identity", "none", "gzip", "x-gzip", "deflate"}; }

content_decoding start_decoding(std::string_view content_encoding) {
  content_decoding decoding;
  const std::vector<std::string> names = codings_of(content_encoding);
  if (names.size() > most_codings) {
    decoding.refusal = base::message("the page's Content-Encoding \"%s\" names more than %s codings",
                                     quotable(content_encoding), std::to_string(most_codings));
    return decoding;
  }
  decoding.stages.reserve(names.size());  // so that no stage is left unowned
  // The coding applied last is undone first.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    const std::string coding = lower_case(*name);
    if (coding == "identity" || coding == "none") continue;
    auto* stage = new coding_stage;
    stage->name = *name;
    stage->deflate = coding == "deflate";
    // gzip as libcurl reads it, with zlib's head as well as gzip's.
    if (inflateInit2(&stage->z, stage->deflate ? MAX_WBITS : MAX_WBITS + 32) != Z_OK) {
      delete stage;
      throw std::bad_alloc();
    }
    decoding.stages.emplace_back(stage, &end_stage);
  }
  return decoding;
}

bool decode(content_decoding& decoding, char* data, size_t size, const body_sink& sink) noexcept {
  try {
    return feed(decoding, 0, reinterpret_cast<unsigned char*>(data), size, sink);
  } catch (...) {  // out of memory: the transfer stops, in libcurl's words
    return false;
  }
}

std::string unfinished_decoding(const content_decoding& decoding) {
  // An empty body is an empty page, in any coding, as libcurl reads it.
  if (decoding.stages.empty() || !decoding.stages.front()->fed) return {};
  for (const auto& stage : decoding.stages)
    if (!stage->ended) return base::message("the page's %s data is cut short", quotable(stage->name));
  return {};
}

}  // namespace deckfetch::net
