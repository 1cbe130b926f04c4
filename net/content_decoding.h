// net/content_decoding.h: a page's body undone, as it arrives, from the
// Content-Encoding it came in (gzip, deflate), with zlib, and told whole
// only once each coding's data has come to its end.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/http.h"

namespace deckfetch::net {

// The codings a page is decoded from, in lower case: gzip (and x-gzip),
// deflate (zlib's form, or raw as some servers send it), and identity and
// none, which change nothing.
std::vector<std::string> decoded_codings();

// The most codings one page may come in, libcurl's own bound.
inline constexpr size_t most_codings = 5;

// zlib's state for one coding; end_stage() frees it.
struct coding_stage;
void end_stage(coding_stage* stage) noexcept;

// The decoding of one body, its stages in the order they are undone (the
// coding named last first), and why it failed once it did.
struct content_decoding {
  std::vector<std::unique_ptr<coding_stage, void (*)(coding_stage*)>> stages;
  std::string refusal;
};

// Sets up the decoding of a body sent in `content_encoding` (its values
// joined by ", "), each of whose codings is one of decoded_codings(), in
// any case. `refusal` is set, and nothing set up, for more than
// most_codings. Throws std::bad_alloc.
content_decoding start_decoding(std::string_view content_encoding);

// Undoes the `size` bytes at `data`, the next of the body, and writes what
// they give to `sink`. False when they cannot be decoded or come after a
// coding's end (`refusal` says why), or when the sink took less than it
// was given (`refusal` empty).
bool decode(content_decoding& decoding, char* data, size_t size, const body_sink& sink) noexcept;

// Why the body decoded so far is not whole: "the page's <coding> data is
// cut short", naming the first coding undone whose data has not come to
// its end. Empty when every one has, and for an empty body.
std::string unfinished_decoding(const content_decoding& decoding);

}  // namespace deckfetch::net
