/*
 * Table-driven checks of the length, header and quoting helpers: each test walks rows of input and
 * expected result, with SCOPED_TRACE naming the row so that a failing expectation shows its input.
 * Together they pin down several behaviours: a length is read in 64 bits, repeated lengths must
 * agree, a header line and a folded one have a fixed shape, only chunked framing is read, quotes
 * are cut at 200 bytes on a whole UTF-8 character, and each refusal has its own wording.
 */
#include "net/content_length.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

// 2147483648 is one past INT32_MAX and 4294967297 one past 2^32, so a 32-bit read would give
// another value; 9223372036854775808, INT64_MAX plus one, must come back empty rather than wrap.
// Blanks around the digits pass; a sign, an inner blank, a comma list or a hex prefix do not.
TEST(ContentLength, ReadsPast32Bits) {
  struct row {
    const char* value;
    std::optional<std::int64_t> expected;
  };
  const row rows[] = {
      {"0", 0},
      {"70000", 70000},
      {"2147483647", 2147483647},
      {"2147483648", 2147483648},  // where a 32-bit long stops
      {"4294967297", 4294967297},  // where a DWORD wraps round
      {"5368709120", 5368709120},
      {" 5368709120\t", 5368709120},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"5 5", std::nullopt},
      {"5, 5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(r.expected, content_length(r.value));
  }
}

// Repeats agree whether they come as one comma list, as separate headers, or both: {"100000,
// 100000", "100000"} gives 100000. Every row, the empty vector included, must leave refusal empty.
TEST(LengthAnnounced, OneValueOrTheSameOneRepeated) {
  struct row {
    std::vector<std::string> values;  // one a header
    std::optional<std::int64_t> expected;
  };
  const row rows[] = {
      {{}, std::nullopt},
      {{"100000"}, 100000},
      {{" 100000 "}, 100000},
      {{"0"}, 0},
      {{"100000, 100000"}, 100000},
      {{"100000,100000,100000"}, 100000},
      {{"100000", "100000"}, 100000},
      {{"100000, 100000", "100000"}, 100000},
      {{"9223372036854775807"}, INT64_MAX},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.values));
    const announced_length announced = length_announced(r.values);
    EXPECT_EQ(r.expected, announced.bytes);
    EXPECT_EQ("", announced.refusal);
  }
}

// The refusal quotes the values joined by ", " in their order, so {"1000", "500"} and {"500",
// "1000"} read differently. A blank-only value shows trimmed to empty, and a leading or trailing
// comma is refused.
TEST(LengthAnnounced, AnythingElseIsRefusedWithItsValues) {
  struct row {
    std::vector<std::string> values;
    const char* shown;
  };
  const row rows[] = {
      {{"+100000"}, "+100000"},
      {{"-1"}, "-1"},
      {{"100000abc"}, "100000abc"},
      {{"1e5"}, "1e5"},
      {{"1e3"}, "1e3"},
      {{"0x10"}, "0x10"},
      {{"1 000"}, "1 000"},
      {{""}, ""},
      {{" "}, ""},
      {{"100000,"}, "100000,"},
      {{",100000"}, ",100000"},
      {{"100000, 50000"}, "100000, 50000"},
      {{"1000", "500"}, "1000, 500"},
      {{"500", "1000"}, "500, 1000"},
      {{"1000", "1000abc"}, "1000, 1000abc"},
      {{"99999999999999999999"}, "99999999999999999999"},
      {{"9223372036854775808"}, "9223372036854775808"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.values));
    const announced_length announced = length_announced(r.values);
    EXPECT_EQ(std::nullopt, announced.bytes);
    EXPECT_EQ(std::string("the answer's Content-Length \"") + r.shown + "\" is no length", announced.refusal);
  }
}

// The colon must follow the name at once, and the value comes back unparsed ("1e5"). An empty
// value is an empty view, not nothing.
TEST(HeaderValue, NamedLinesInAnyCaseWithoutBlanksAndLineEnd) {
  struct row {
    const char* line;
    std::optional<std::string_view> expected;
  };
  const row rows[] = {
      {"Content-Length: 100\r\n", "100"},
      {"content-length:100\n", "100"},
      {"CONTENT-LENGTH: \t 1e5 \r\n", "1e5"},
      {"Content-Length:\r\n", ""},
      {"Content-Length : 100\r\n", std::nullopt},
      {"Content-Lengths: 100\r\n", std::nullopt},
      {"X-Content-Length: 100\r\n", std::nullopt},
      {"Content-Length", std::nullopt},
      {"\r\n", std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(r.expected, header_value(r.line, "Content-Length"));
  }
}

// The second row holds each punctuation character a token allows. A blank, parenthesis or slash in
// the name makes the line no field, and so do an empty name, a leading blank or a bare CR in the
// value.
TEST(HeaderField, ATokenNameAColonAndAValue) {
  struct row {
    const char* line;
    bool field;
  };
  const row rows[] = {
      {"Content-Length: 100\r\n", true},
      {"X-A!#$%&'*+.^_`|~0: y\n", true},
      {"A:", true},
      {"A:\t b \t", true},
      {"Set-Cookie: \xE5\x90\x8D=\xE5\x80\xBC", true},  // bytes past ASCII in the value
      {"X Bad : y", false},  // a blank in the name
      {"X-Bad : y", false},
      {"X(Bad): y", false},
      {"X/Bad: y", false},
      {"NoColonHere\r\n", false},
      {": y", false},
      {"\t000\r\n", false},  // folded onto the line before
      {" Content-Length: 100", false},
      {"A: b\rc\r\n", false},  // a bare CR in the value
      {"", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(r.field, is_header_field(r.line));
  }
  // The NUL needs an explicit length, as a C string would end at it; the five-byte twin shows the
  // rest of the line alone passes.
  EXPECT_FALSE(is_header_field(std::string_view("A: b\0c", 6)));
  EXPECT_TRUE(is_header_field(std::string_view("A: bc", 5)));
}

// Bound 200: 199 a's and a three-byte character make 202 bytes, so the character is dropped whole
// before the "…". 198 a's and the character make 201 bytes and lose it the same way. 197 and three
// make exactly 200, and the text stays whole.
TEST(Quotable, LongTextIsCutOnAWholeCharacter) {
  const std::string ascii(200, 'a');
  const std::string han = "\xE4\xB8\xAD";  // three bytes
  struct row {
    std::string text;
    std::string expected;
  };
  const row rows[] = {
      {"", ""},
      {ascii, ascii},
      {ascii + "b", ascii + "…"},
      {std::string(199, 'a') + han, std::string(199, 'a') + "…"},
      {std::string(198, 'a') + han, std::string(198, 'a') + "…"},
      {std::string(197, 'a') + han, std::string(197, 'a') + han},
      {std::string(197, 'a') + han + "b", std::string(197, 'a') + han + "…"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text.size());
    EXPECT_EQ(r.expected, quotable(r.text));
  }
  // what a refusal line quotes
  EXPECT_EQ("the answer's head holds a line that is no header field: \"" + ascii + "…\"",
            no_header_field(ascii + ascii + "\r\n"));
  // Refusals quote through quotable(): 300 ones show as the first 200 and "…", and a
  // Transfer-Encoding of 400 a's shows as 200 of them.
  EXPECT_EQ("the answer's Content-Length \"" + std::string(200, '1') + "…\" is no length",
            length_announced({std::string(300, '1')}).refusal);
  EXPECT_EQ(std::string("the answer's Transfer-Encoding \"") + ascii + "…\" is refused: only chunked is read",
            body_length(200, {}, ascii + ascii).refusal);
}

// "chunked" alone, in any case and with blanks around it, frames the body and overrides any
// Content-Length, even an unreadable one. A list holding more, even chunked twice, is refused.
TEST(BodyLength, ChunksAloneFrameABodyBesideALength) {
  struct row {
    std::optional<std::string> transfer_encoding;
    std::vector<std::string> lengths;
    std::optional<std::int64_t> bytes;
    const char* refusal;
  };
  const row rows[] = {
      {"chunked", {}, std::nullopt, ""},
      {"Chunked", {}, std::nullopt, ""},
      {" chunked ", {"1e5"}, std::nullopt, ""},  // the chunks frame it, not the length
      {"gzip, chunked",
       {},
       std::nullopt,
       "the answer's Transfer-Encoding \"gzip, chunked\" is refused: only chunked is read"},
      {"chunked, chunked",
       {},
       std::nullopt,
       "the answer's Transfer-Encoding \"chunked, chunked\" is refused: only chunked is read"},
      {"identity",
       {"10"},
       std::nullopt,
       "the answer's Transfer-Encoding \"identity\" is refused: only chunked is read"},
      {std::nullopt, {"10"}, 10, ""},
      {std::nullopt, {}, std::nullopt, ""},  // the connection's end frames it
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.transfer_encoding.value_or("(none)"));
    const announced_length announced = body_length(200, r.lengths, r.transfer_encoding);
    EXPECT_EQ(r.bytes, announced.bytes);
    EXPECT_EQ(r.refusal, announced.refusal);
  }
  // 204 and 304 carry no body, so an unreadable length yields neither a length nor a refusal.
  EXPECT_EQ(std::nullopt, body_length(204, {"1e5"}, std::nullopt).bytes);
  EXPECT_EQ("", body_length(304, {"1e5"}, std::nullopt).refusal);
}

// Each line starts with a blank, and the joined field must itself be a header field. "X-A: b
// \t\r\n" and "\t \tc d\n" give "X-A: b c d", the blanks and line end at the join becoming one SP.
TEST(Unfolded, AFoldedLineJoinsTheFieldWithOneBlank) {
  struct row {
    const char* field;
    const char* line;
    const char* expected;
  };
  const row rows[] = {
      {"X-A: b\r\n", " c\r\n", "X-A: b c"},
      {"X-A: b \t\r\n", "\t \tc d\n", "X-A: b c d"},
      {"Content-Length:\r\n", " 1000\r\n", "Content-Length: 1000"},
      {"Content-Length: 1000", "\t000", "Content-Length: 1000 000"},
      {"X-A: b", " \r\n", "X-A: b "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_TRUE(continues_field(r.line));
    EXPECT_EQ(r.expected, unfolded(r.field, r.line));
    EXPECT_TRUE(is_header_field(unfolded(r.field, r.line)));
  }
  // A folded length unfolds to "1000 000", which header_value() returns as it stands and
  // length_announced() refuses.
  EXPECT_EQ("1000 000", header_value(unfolded("Content-Length: 1000", "\t000"), "Content-Length"));
  EXPECT_EQ("the answer's Content-Length \"1000 000\" is no length", length_announced({"1000 000"}).refusal);
  for (const char* line : {"X-A: b\r\n", "\r\n", "", ":x"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(continues_field(line));
  }
}

// Codings are compared one by one, trimmed and in any case. An empty value names nothing, and of
// several unknown codings the first listed is named.
TEST(UnknownCoding, NamesTheFirstCodingNotDecoded) {
  const std::vector<std::string> decoded = {"identity", "gzip", "x-gzip", "deflate"};
  struct row {
    const char* content_encoding;
    std::optional<std::string> expected;
  };
  const row rows[] = {
      {"gzip", std::nullopt},
      {"GZIP", std::nullopt},
      {" x-gzip , deflate", std::nullopt},
      {"", std::nullopt},
      {"identity", std::nullopt},
      {"compress", "compress"},
      {"gzip, br", "br"},
      {"gzip, x-unknown, compress", "x-unknown"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.content_encoding);
    EXPECT_EQ(r.expected, unknown_coding(r.content_encoding, decoded));
  }
  EXPECT_EQ("the page's Content-Encoding \"compress\" is none the program decodes", undecodable_coding("compress"));
  EXPECT_EQ("the answer's head is too large: one of its lines is longer than 102400 bytes", head_line_too_large());
}

}  // namespace
}  // namespace deckfetch::net
