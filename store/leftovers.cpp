#include "store/leftovers.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "store/files.h"
#include "store/names.h"

namespace deckfetch::store {

void remove_leftovers(const std::string& folder) noexcept {
  try {
    std::vector<std::pair<std::string, unsigned long>> found;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(native_path(folder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().u8string();
      if (const auto process = temporary_name_process(name)) found.emplace_back(name, *process);
    }
    // Removed after the listing, which a removal could upset.
    for (const auto& [name, process] : found) remove_unless_held(folder + name, process);
  } catch (...) {  // out of memory: what is left over stays for a later run
  }
}

}  // namespace deckfetch::store
