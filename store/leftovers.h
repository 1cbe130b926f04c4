// store/leftovers.h: temporary files that a run killed hard (SIGKILL, a
// power cut) left in the download folder.
#pragma once

#include <string>

namespace deckfetch::store {

// Removes from `folder` every temporary download file (store/names.h) that
// no live run holds (remove_unless_held(), store/temporary_file.h); leaves all else.
// Does nothing when `folder` is absent; never fails.
void remove_leftovers(const std::string& folder) noexcept;

}  // namespace deckfetch::store
