#include "site/gbk.h"

#include <windows.h>

#include "base/failure.h"
#include "base/utf16-win32.h"

namespace deckfetch::site {

namespace {

constexpr UINT gbk = 936;

// One GBK character (one byte, or a lead and a trail byte) as UTF-16, or
// U+FFFD when Windows has none for it.
wchar_t decode_one(const char* bytes, int length) {
  wchar_t c = 0;
  return MultiByteToWideChar(gbk, MB_ERR_INVALID_CHARS, bytes, length, &c, 1) == 1 ? c : 0xFFFD;
}

bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace

std::string decode_gbk(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(gbk, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  std::wstring wide;
  if (n > 0) {
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(gbk, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
    return base::narrow(wide);
  }
  // Some byte is bad: go character by character, as ICU does, so that a bad
  // lead byte becomes U+FFFD and the byte after it is read anew.
  wide.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      wide += static_cast<wchar_t>(b);
      ++i;
    } else if (is_lead(b) && i + 1 < bytes.size() && is_trail(static_cast<unsigned char>(bytes[i + 1]))) {
      wide += decode_one(bytes.data() + i, 2);
      i += 2;
    } else if (is_lead(b)) {
      wide += static_cast<wchar_t>(0xFFFD);
      ++i;
    } else {
      wide += decode_one(bytes.data() + i, 1);
      ++i;
    }
  }
  return base::narrow(wide);
}

}  // namespace deckfetch::site
