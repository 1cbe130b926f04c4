/*
 * Tests the streaming content decoder by packing a page with zlib in gzip, zlib and raw deflate
 * form. Each body is fed to decode() in pieces of 1 byte, 7 bytes and 512 KiB, and what reaches a
 * collecting sink, the refusal and the unfinished message are compared against a table. decoded()
 * runs the whole sequence: start_decoding, one decode per piece, then unfinished_decoding only if
 * every piece was taken. A second test checks that a bounded sink stops a highly compressed body
 * early, with no refusal.
 */
#include "net/content_decoding.h"

#include <zlib.h>

#include <string>

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

// `text` packed by zlib in `window_bits`' form: 15 zlib's, 31 gzip's, -15 raw deflate.
std::string packed(const std::string& text, int window_bits) {
  z_stream z{};
  // Best compression, memory level 8. window_bits alone chooses between the zlib wrapper, the gzip
  // wrapper and no wrapper.
  EXPECT_EQ(Z_OK, deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY));
  // deflateBound is the largest the packed form can be for this input, so the single Z_FINISH call
  // below has room to end the stream.
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
  // total_out is the packed length; the rest of the buffer is dropped.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A sink that keeps what it gets, up to `room` bytes, as a page's does.
struct kept {
  std::string text;
  size_t room = std::string::npos;
};

size_t keep(char* data, size_t size, size_t count, void* context) {
  auto* k = static_cast<kept*>(context);
  // room minus the kept size is the space left; with room at npos this never wraps. A write that
  // would cross the bound is refused whole by returning 0, which decode reports as false with an
  // empty refusal.
  if (size * count > k->room - k->text.size()) return 0;
  k->text.append(data, size * count);
  return size * count;
}

struct outcome {
  std::string text;
  std::string refusal;  // of start_decoding() or decode()
  std::string unfinished;
  bool sink_stopped = false;
};

// `body` in `coding`, fed to a decoding `piece` bytes at a time.
outcome decoded(const std::string& coding, std::string body, size_t piece, size_t room = std::string::npos) {
  outcome o;
  content_decoding d = start_decoding(coding);
  o.refusal = d.refusal;
  if (!o.refusal.empty()) return o;
  kept k;
  k.room = room;
  const body_sink sink{keep, &k, nullptr};
  for (size_t at = 0; at < body.size(); at += piece) {
    // The last piece is shorter when the body's length is not a multiple of piece.
    if (!decode(d, body.data() + at, std::min(piece, body.size() - at), sink)) {
      o.refusal = d.refusal;
      // A failure with an empty refusal marks the sink, not the data, as the cause.
      o.sink_stopped = d.refusal.empty();
      o.text = k.text;
      return o;
    }
  }
  o.text = k.text;
  // Reached only when every piece was taken, so unfinished is never asked after a failed decode.
  o.unfinished = unfinished_decoding(d);
  return o;
}

TEST(ContentDecoding, TellsAWholePageFromACutOne) {
  std::string page = "<html><body>";
  // Each line is about 44 bytes, giving a page of about 130 KB. Its output spans many of the
  // decoder's 16 KiB buffers, while 1- and 7-byte pieces split every header and block.
  for (int i = 0; i < 3000; ++i) page += "<h2><a href=\"ppt/" + std::to_string(i) + ".html\">模板</a></h2>\n";
  page += "</body></html>\n";
  const std::string gzip = packed(page, 31), zlib = packed(page, 15), raw = packed(page, -15);
  struct row {
    const char* what;
    std::string coding, body;
    std::string text, refusal, unfinished;
  };
  const std::string cut = "the page's gzip data is cut short";
  // An empty expected text means only a prefix of the page is required. Gzip without its last 8
  // bytes (its check sum and length) yields the whole text, yet its stream never ends, so it is
  // reported as cut.
  const row rows[] = {
      {"gzip", "gzip", gzip, page, "", ""},
      {"gzip in another case, after identity", "identity, GZip", gzip, page, "", ""},
      {"x-gzip", "x-gzip", gzip, page, "", ""},
      {"deflate in zlib's form", "deflate", zlib, page, "", ""},
      {"raw deflate, as some servers send it", "deflate", raw, page, "", ""},
      {"raw deflate with a trailer of 4 bytes", "deflate", raw + "1234", page, "", ""},
      {"gzip twice", "gzip, gzip", packed(gzip, 31), page, "", ""},
      {"no coding", "identity", page, page, "", ""},
      {"no body at all, an empty page", "gzip", "", "", "", ""},
      {"gzip without its check sum and length", "gzip", gzip.substr(0, gzip.size() - 8), page, "", cut},
      {"gzip cut inside what it packs", "gzip", gzip.substr(0, gzip.size() / 2), "", "", cut},
      {"deflate cut", "deflate", zlib.substr(0, zlib.size() - 10), "", "", "the page's deflate data is cut short"},
      {"the outer of two gzip codings whole, the inner cut", "gzip, gzip", packed(gzip.substr(0, 100), 31), "", "",
       cut},
      {"bytes after gzip's end", "gzip", gzip + "x", page, "the page's gzip data goes on past its end", ""},
      {"raw deflate with 5 bytes after its end", "deflate", raw + "12345", page,
       "the page's deflate data goes on past its end", ""},
      {"no gzip at all", "gzip", page, "", "the page's gzip data cannot be decoded", ""},
      {"six codings", "gzip, gzip, gzip, identity, gzip, gzip", gzip, "",
       "the page's Content-Encoding \"gzip, gzip, gzip, identity, gzip, gzip\" names more than 5 codings", ""},
  };
  for (const row& r : rows) {
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{512 * 1024}}) {
      SCOPED_TRACE(std::string(r.what) + ", " + std::to_string(piece) + " bytes at a time");
      const outcome o = decoded(r.coding, r.body, piece);
      EXPECT_EQ(r.refusal, o.refusal);
      EXPECT_EQ(r.unfinished, o.unfinished);
      // No row bounds the sink, so a stop by the sink would mean a failure reported without a
      // refusal.
      EXPECT_FALSE(o.sink_stopped);
      // A cut body gives the page up to where it was cut.
      if (r.text.empty()) {
        // rfind at position 0 returns 0 only when the decoded text, even an empty one, is a prefix
        // of the page.
        EXPECT_EQ(0u, page.rfind(o.text, 0));
      } else {
        // Sizes are compared first, and then the texts with EXPECT_TRUE, so a mismatch reports two
        // lengths instead of printing two large strings.
        EXPECT_EQ(r.text.size(), o.text.size());
        EXPECT_TRUE(r.text == o.text);
      }
    }
  }
}

TEST(ContentDecoding, StopsWhenTheSinkIsFull) {
  // 100 MiB of zeros in a hundredth of a megabyte: the sink's bound holds
  // after decoding.
  const std::string bomb = packed(std::string(100 << 20, '\0'), 31);
  // 64 KiB pieces against a 1 MiB sink; the sink must refuse long before 100 MiB of zeros is
  // produced.
  const outcome o = decoded("gzip", bomb, 64 * 1024, 1 << 20);
  EXPECT_TRUE(o.sink_stopped);
  EXPECT_EQ("", o.refusal);
  // keep refuses any write that would cross the bound, so the kept text stays within 1 MiB.
  EXPECT_LE(o.text.size(), size_t{1} << 20);
}

}  // namespace
}  // namespace deckfetch::net
