/*
 * Fills catalogue messages with values and turns a std::error_code into words. fill_in walks the
 * text from one '%' to the next, copying the plain runs and replacing the directives. The
 * error_code overload sends generic-category codes to the int error_words and asks any other
 * category for its own message.
 */
#include "base/messages.h"

namespace deckfetch::base {

std::string fill_in(std::string_view text, const std::string_view* values, size_t count) {
  std::string out;
  out.reserve(text.size());
  size_t next = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t at = text.find('%', i);
    // At npos the length passed is npos too, so substr takes the rest of the text.
    out.append(text.substr(i, at == std::string_view::npos ? at : at - i));
    if (at == std::string_view::npos) break;
    if (text.substr(at + 1, 1) == "%") {
      out += '%';
      i = at + 2;
      continue;
    }
    size_t end = at + 1, n = 0;
    // Stopping once n exceeds count keeps the number from overflowing. For example,
    // "%99999999999999999999$s" with two values stops at n = 99; the next bytes are not "$s", so
    // the '%' is kept.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && n <= count)
      n = n * 10 + static_cast<size_t>(text[end++] - '0');
    // An index of count means "no value". "%0$s" keeps it because n is 0, so only the '%' is
    // copied and "0$s" follows as plain text.
    size_t index = count, length = 1;
    if (end == at + 1 && text.substr(end, 1) == "s") {
      index = next++;
      length = 2;
    } else if (end > at + 1 && n > 0 && text.substr(end, 2) == "$s") {
      index = n - 1;
      length = end + 2 - at;
    }
    if (index >= count) {  // no directive, or no value for it: the "%" as it stands
      out += '%';
      length = 1;
    } else {
      out += values[index];
    }
    i = at + length;
  }
  return out;
}

std::string error_words(const std::error_code& error) {
  return error.category() == std::generic_category() ? error_words(error.value()) : error.message();
}

}  // namespace deckfetch::base
