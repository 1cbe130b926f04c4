#include <windows.h>

#include "base/messages.h"
#include "base/mo_file.h"

namespace deckfetch::base {

namespace {

std::string_view catalogue;  // empty: English

}  // namespace

void start_messages() {
  // The catalogue is Simplified Chinese, as on Linux, where a Traditional
  // Chinese locale (zh_TW) finds no catalogue either.
  const LANGID language = GetUserDefaultUILanguage();
  if (PRIMARYLANGID(language) == LANG_CHINESE &&
      (SUBLANGID(language) == SUBLANG_CHINESE_SIMPLIFIED || SUBLANGID(language) == SUBLANG_CHINESE_SINGAPORE))
    catalogue = built_in_catalogue();
}

const char* translation(const char* english) {
  const char* text = find_translation(catalogue, english);
  return text ? text : english;
}

}  // namespace deckfetch::base
