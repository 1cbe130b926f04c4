// store/file_failure.h: the platform's words for a failed file call.
#pragma once

#include <string>

namespace deckfetch::store {

// Why the store's file call just made failed, in the system's words (on
// Windows its text in the user's language and the error's number; the C
// runtime's for its own failures). Call it before anything else can fail.
std::string failure_reason();

}  // namespace deckfetch::store
