// For any text and any rule of the notation that begins and ends with a
// character, find_all gives the same captures as RE2 with the same rule.
//
// The first bytes spell the rule: each picks an item of the notation, and
// two of them say where the group opens and closes; the rest is the text.
#include <cstdint>
#include <string>

#include <re2/re2.h>

#include "site/rules.h"
#include "tests/fuzz/valid_utf8.h"
#include "tests/re2_oracle.h"

using namespace deckfetch;

namespace {

const char* const literals[] = {"a", "b", "<", ">", "'", "\"", "_", "末", "页", "（", "\r", " ", "=", "/"};
const char* const items[] = {".", ".*?", ".*?", "a",  "b",  "<", ">", "'", "\"",
                             "_", "末",  "页",  "（", "\r", " ", "=", "/"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4096) return 0;
  const size_t length = data[0] % 12;
  if (size < 4 + length) return 0;
  const size_t open = data[1] % (length + 1), close = open + data[2] % (length + 1 - open);
  std::string rule = literals[data[3] % std::size(literals)];
  for (size_t i = 0; i <= length; ++i) {
    if (i == open) rule += "(";
    if (i == close) rule += ")";
    if (i < length) rule += items[data[4 + i] % std::size(items)];
  }
  rule += literals[data[3] / 16 % std::size(literals)];

  const std::string text(reinterpret_cast<const char*>(data) + 4 + length, size - 4 - length);
  if (!tests::valid_utf8(text)) return 0;
  if (!re2::RE2(tests::as_re2(rule), re2::RE2::Quiet).ok()) __builtin_trap();
  if (site::find_all(rule, text) != tests::re2_find_all(rule, text)) __builtin_trap();
  static const std::string_view fixed[] = {site::last_page_rule, site::detail_link_rule, site::download_link_rule,
                                           site::title_rule};
  static const re2::RE2 compiled[] = {{tests::as_re2(fixed[0]), re2::RE2::Quiet},
                                      {tests::as_re2(fixed[1]), re2::RE2::Quiet},
                                      {tests::as_re2(fixed[2]), re2::RE2::Quiet},
                                      {tests::as_re2(fixed[3]), re2::RE2::Quiet}};
  for (size_t i = 0; i < std::size(fixed); ++i)
    if (site::find_all(fixed[i], text) != tests::re2_captures(compiled[i], text)) __builtin_trap();
  return 0;
}
