/*
 * Decodes GBK bytes into UTF-8 with ICU. Each call opens its own converter, whose callback writes
 * U+FFFD for each bad or unmapped sequence, then converts the input to UTF-16 in slices and each
 * slice on to UTF-8. Any ICU failure throws base::failure.
 */
#include "site/gbk.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include "base/failure.h"
#include "base/messages.h"

namespace deckfetch::site {

namespace {

using converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

// ICU's default substitute for a bad byte in some code pages is U+001A;
// pages must get U+FFFD.
void to_replacement_character(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                              UConverterCallbackReason reason, UErrorCode* status) {
  // Reasons past UCNV_IRREGULAR (reset, close, clone) concern no byte, so nothing is written for
  // them.
  if (reason > UCNV_IRREGULAR) return;
  static const UChar replacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

converter open_gbk() {
  UErrorCode status = U_ZERO_ERROR;
  // The converter is closed on every way out, the throws below included.
  converter c(ucnv_open("GBK", &status), &ucnv_close);
  if (U_FAILURE(status)) throw base::failure(base::message("opening the GBK decoder: %s", u_errorName(status)));
  ucnv_setToUCallBack(c.get(), to_replacement_character, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) throw base::failure(base::message("setting up the GBK decoder: %s", u_errorName(status)));
  return c;
}

}  // namespace

std::string decode_gbk(std::string_view bytes) {
  const converter gbk = open_gbk();
  std::string out;
  // A CJK character is two GBK bytes and three UTF-8 bytes, hence one and a half times the input.
  out.reserve(bytes.size() + bytes.size() / 2);
  // Decode in slices so the UTF-16 buffer stays small on large pages.
  std::vector<UChar> wide(std::min<size_t>(64 * 1024, bytes.size() + 1));
  const char* source = bytes.data();
  const char* const source_end = bytes.data() + bytes.size();
  // A UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair, two units, becomes four),
  // so three per unit always fits.
  std::string utf8(wide.size() * 3, '\0');
  for (;;) {
    UChar* target = wide.data();
    UErrorCode status = U_ZERO_ERROR;
    // flush is true on every call because the whole input is at hand, so a lead byte at its end is
    // decoded as bad rather than held back; `source` advances past what has been decoded.
    ucnv_toUnicode(gbk.get(), &target, wide.data() + wide.size(), &source, source_end, nullptr,
                   /*flush=*/true, &status);
    if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)
      throw base::failure(base::message("decoding GBK: %s", u_errorName(status)));
    // An overflow means the slice filled before the input ended; the loop converts what was
    // written, then goes on from where `source` stopped.
    const bool more = status == U_BUFFER_OVERFLOW_ERROR;
    int32_t written = 0;
    UErrorCode utf8_status = U_ZERO_ERROR;
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &written, wide.data(),
                       static_cast<int32_t>(target - wide.data()), 0xFFFD, nullptr, &utf8_status);
    if (U_FAILURE(utf8_status)) throw base::failure(base::message("decoding GBK: %s", u_errorName(utf8_status)));
    out.append(utf8.data(), static_cast<size_t>(written));
    if (!more) break;
  }
  return out;
}

}  // namespace deckfetch::site
