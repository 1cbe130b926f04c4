#include "store/leftovers.h"

#include <filesystem>
#include <vector>

#include "store/names.h"
#include "store/temporary_file.h"

namespace deckfetch::store {

void remove_leftovers(const std::string& folder) noexcept {
  try {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(native_path(folder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().u8string();
      if (temporary_name_process(name)) found.push_back(name);
    }
    // Removed after the listing, which a removal could upset.
    for (const std::string& name : found) remove_unless_held(folder + name);
  } catch (...) {  // out of memory: what is left over stays for a later run
  }
}

}  // namespace deckfetch::store
