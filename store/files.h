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

// The platform's own limits on a file name `name`, beyond "/", "\" and NUL:
// what it returns is a name the platform takes as it stands.
std::string platform_file_name(std::string name);

}  // namespace deckfetch::store
