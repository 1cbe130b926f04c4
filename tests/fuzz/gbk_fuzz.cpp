// Any bytes decode to valid UTF-8, at most three bytes out per byte in.
#include <unicode/utf8.h>

#include <cstdint>
#include <string>

#include "site/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text =
      deckfetch::site::decode_gbk({reinterpret_cast<const char*>(data), size});
  if (text.size() > 3 * size) __builtin_trap();
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
    UChar32 c;
    U8_NEXT(s, i, static_cast<int32_t>(text.size()), c);
    if (c < 0) __builtin_trap();
  }
  return 0;
}
