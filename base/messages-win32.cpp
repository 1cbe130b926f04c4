#include "base/messages.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "base/mo_file.h"

namespace deckfetch::base {

namespace {

std::string_view catalogue;  // empty: English

}  // namespace

bool reads_the_catalogue(LANGID language) {
  return PRIMARYLANGID(language) == LANG_CHINESE &&
         (SUBLANGID(language) == SUBLANG_CHINESE_SIMPLIFIED || SUBLANGID(language) == SUBLANG_CHINESE_SINGAPORE);
}

void start_messages() {
  if (reads_the_catalogue(GetUserDefaultUILanguage())) catalogue = built_in_catalogue();
}

const char* translation(const char* english) {
  const char* text = find_translation(catalogue, english);
  return text ? text : english;
}

std::string error_words(int error) {
  const char* english = nullptr;
  switch (error) {
    // TRANSLATORS: this and the next five are the C library's words on
    // Windows, which has them in English alone: why a file was not stored.
    case ENOSPC:
      english = message_id("No space left on device");
      break;
    case EACCES:
      english = message_id("Permission denied");
      break;
    case ENOENT:
      english = message_id("No such file or directory");
      break;
    case EEXIST:
      english = message_id("File exists");
      break;
    case ENOTDIR:
      english = message_id("Not a directory");
      break;
    case EIO:
      english = message_id("Input/output error");
      break;
  }
  return english && is_translated(english) ? translation(english) : std::strerror(error);
}

}  // namespace deckfetch::base
