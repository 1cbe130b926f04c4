// store/leftovers.h: temporary files that a run killed hard (SIGKILL, a
// power cut) left in the download folder.
#pragma once

#include <string>

namespace deckfetch::store {

// Removes from `folder` every temporary download file (store/names.h) of a
// process that no longer runs, and this process's own, of which none is
// open when this is called. Files of other running processes, and every
// other file, stay. Does nothing when `folder` is absent; never fails.
void remove_leftovers(const std::string& folder) noexcept;

}  // namespace deckfetch::store
