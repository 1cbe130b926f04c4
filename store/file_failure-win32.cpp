/*
 * Turns a Windows error code into an errno value and into readable words that end with the code's
 * number.
 */
#include "store/file_failure-win32.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "base/messages.h"
#include "base/system_message-win32.h"

namespace deckfetch::store {

int errno_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

std::string windows_reason(DWORD error) {
  // TRANSLATORS: Windows' own words for a failure, then its number.
  if (error == ERROR_SHARING_VIOLATION)
    return base::message("%s (Windows error %s)", base::message("another program has the file open"), "32");
  const std::string why = base::system_message(error);
  // When the system has no text for the code, the C runtime's words for the matching errno stand
  // in, and EIO's for any code without one.
  return base::message("%s (Windows error %s)", why.empty() ? base::error_words(errno_for(error)) : why,
                       std::to_string(error));
}

}  // namespace deckfetch::store
