// Any bytes decode to valid UTF-8, at most three bytes out per byte in.
#include <cstdint>
#include <string>

#include "site/gbk.h"
#include "tests/fuzz/valid_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = deckfetch::site::decode_gbk({reinterpret_cast<const char*>(data), size});
  if (text.size() > 3 * size) __builtin_trap();
  if (!deckfetch::tests::valid_utf8(text)) __builtin_trap();
  return 0;
}
