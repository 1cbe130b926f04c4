// store/leftovers.h: temporary files that a run killed hard (SIGKILL, a
// power cut) left in the download folder.
#pragma once

#include <string>

namespace deckfetch::store {

// Removes from `folder` every temporary download file (store/names.h) that
// no run holds (remove_unless_held(), store/temporary_file.h): those of
// runs that ended, and this run's own, of which none is open when this is
// called. Files that live runs are writing, wherever they run, and every
// other file, stay. Does nothing when `folder` is absent; never fails.
void remove_leftovers(const std::string& folder) noexcept;

}  // namespace deckfetch::store
