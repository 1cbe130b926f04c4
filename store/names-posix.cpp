/*
 * POSIX forms of the platform hooks: paths pass through as UTF-8, and names stay unchanged and are
 * measured in bytes.
 */
#include "store/names.h"

namespace deckfetch::store {

const char* const download_folder = "/newnew/";

std::filesystem::path native_path(const std::string& path) { return std::filesystem::u8path(path); }

std::string platform_file_name(std::string name) { return name; }

size_t platform_name_length(std::string_view name) { return name.size(); }

}  // namespace deckfetch::store
