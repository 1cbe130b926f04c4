// store/files.h: the few file operations whose form differs by platform.
// Paths are UTF-8.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace deckfetch::store {

// `path` as the C++ library's path on this platform (UTF-16 on Windows).
std::filesystem::path native_path(const std::string& path);

// Creates the file at `path` for writing, failing if it exists; nullptr
// then, with errno set.
std::FILE* open_new_file(const std::string& path);

// Opens the file at `path` for reading; nullptr when it cannot.
std::FILE* open_for_reading(const std::string& path);

// Gives the complete file `temp` the name `path` unless that name is taken;
// false when it is. Throws failure "`doing`: reason" for any other trouble.
bool place_without_replacing(const std::string& temp, const std::string& path,
                             const std::string& doing);

// This process's number, to keep temporary names apart.
unsigned long process_id();

// Whether a process numbered `process` is running now. Where that cannot be
// told, it is taken to run.
bool process_is_running(unsigned long process);

// Marks the stored file at `path` with where it came from: the download
// `link` and the page `referrer` it was found on (store/origin.h). On
// Linux the extended attributes user.xdg.origin.url and
// user.xdg.referrer.url, as curl and wget write them; on Windows the stream
// Zone.Identifier, as browsers do. A mark already there is left as it is;
// a file system that takes no such marks is no error. Throws failure
// "`doing`: reason" for any other trouble.
void mark_origin(const std::string& path, const std::string& link, const std::string& referrer,
                 const std::string& doing);

// The platform's own limits on a file name `name`, beyond "/", "\" and NUL:
// what it returns is a name the platform takes as it stands.
std::string platform_file_name(std::string name);

}  // namespace deckfetch::store
