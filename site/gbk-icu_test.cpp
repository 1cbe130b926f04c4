#include "site/gbk.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "site/gbk_sample_test.h"

namespace deckfetch::site {
namespace {

// The rows of the sample: each single byte that is no lead byte, each lead
// byte with trail bytes from both ends and the middle of their range, and
// byte runs that are not GBK.
std::vector<std::string> sample_rows() {
  std::vector<std::string> rows;
  std::string singles;
  for (int b = 0; b < 0x80; ++b) singles += static_cast<char>(b);
  rows.push_back(singles);
  // 0xFF alone is left out: ICU makes it a private-use character (U+F8F5),
  // Windows' tables under Wine U+FFFD.
  rows.push_back("\x80");
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    std::string row;
    for (int trail : {0x40, 0x7E, 0x80, 0xA0, 0xA1, 0xCF, 0xFE}) {
      row += static_cast<char>(lead);
      row += static_cast<char>(trail);
    }
    rows.push_back(row);
  }
  for (const char* bad :
       {"\x81\x20", "\x81\x39z", "\x81\x7f", "a\x81", "\xfe", "\x81\x81\x40", "\x81\x30\x81\x30", "\xc4\xa9\xd2"})
    rows.push_back(bad);
  return rows;
}

// `text` as the inside of a C++ string literal: printable ASCII and other
// UTF-8 as they are, controls, quotes and backslashes as octal escapes
// (which, unlike hex ones, never run into the character after them).
std::string literal(const std::string& text, bool escape_all) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool c1 = b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (escape_all || b < 0x20 || b == 0x7F || b == '"' || b == '\\' || b == '?' || c1) {
      const int count = c1 ? 2 : 1;
      for (int k = 0; k < count; ++k) {
        const auto e = static_cast<unsigned char>(text[i + k]);
        out += '\\';
        out += static_cast<char>('0' + (e >> 6));
        out += static_cast<char>('0' + ((e >> 3) & 7));
        out += static_cast<char>('0' + (e & 7));
      }
      i += count - 1;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// The fixture as ICU decodes the sample; with DECKFETCH_WRITE_GBK_SAMPLE
// set to a path, the test writes it there anew.
TEST(DecodeGbkWithIcu, AgreesWithTheSampleBothPlatformsShare) {
  const std::vector<std::string> rows = sample_rows();
  if (const char* out = std::getenv("DECKFETCH_WRITE_GBK_SAMPLE")) {
    std::ofstream f(out, std::ios::binary);
    f << "// site/gbk_sample_test.h: GBK bytes and the text ICU decodes them to, for\n"
         "// both decoders' tests. Written by site/gbk-icu_test.cpp, which checks it:\n"
         "//   DECKFETCH_WRITE_GBK_SAMPLE=site/gbk_sample_test.h\n"
         "//   build/tests/deckfetch_tests --gtest_filter=DecodeGbkWithIcu.*\n"
         "#pragma once\n\n#include <string_view>\n\nnamespace deckfetch::site {\n\n"
         "struct gbk_sample_row {\n  std::string_view bytes, text;\n};\n\n"
         "using namespace std::string_view_literals;\n\n"
         "// clang-format off\n"
         "inline constexpr gbk_sample_row gbk_sample[] = {\n";
    for (const std::string& row : rows)
      f << "    {\"" << literal(row, true) << "\"sv,\n     \"" << literal(decode_gbk(row), false) << "\"sv},\n";
    f << "};\n// clang-format on\n\n}  // namespace deckfetch::site\n";
    f.close();
    ASSERT_TRUE(f) << out;
  }
  ASSERT_EQ(rows.size(), std::size(gbk_sample));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i], gbk_sample[i].bytes);
    EXPECT_EQ(gbk_sample[i].text, decode_gbk(gbk_sample[i].bytes));
  }
}

}  // namespace
}  // namespace deckfetch::site
