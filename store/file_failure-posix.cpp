/*
 * On POSIX the reason is the C library's text for the current errno.
 */
#include "store/file_failure.h"

#include <cerrno>
#include <cstring>

namespace deckfetch::store {

std::string failure_reason() { return std::strerror(errno); }

}  // namespace deckfetch::store
