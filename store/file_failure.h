// store/file_failure.h: the platform's words for a failed file call.
#pragma once

#include <string>

namespace deckfetch::store {

// Why the file call just made (one of this header's) failed, in the
// system's own words: on Windows its text for the error (in the user's
// language) and the error's number, a sharing violation said as another
// program having the file open; the C runtime's words for a failure of its
// own. Call it before anything else can fail.
std::string failure_reason();

}  // namespace deckfetch::store
