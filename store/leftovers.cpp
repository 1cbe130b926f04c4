#include "store/leftovers.h"

#include <filesystem>
#include <vector>

#include "store/files.h"
#include "store/names.h"

namespace deckfetch::store {

void remove_leftovers(const std::string& folder) noexcept {
  try {
    std::vector<std::string> gone;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(native_path(folder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().u8string();
      const auto process = temporary_name_process(name);
      if (process && (*process == process_id() || !process_is_running(*process))) gone.push_back(name);
    }
    for (const std::string& name : gone) std::filesystem::remove(native_path(folder + name), ec);
  } catch (...) {  // out of memory: what is left over stays for a later run
  }
}

}  // namespace deckfetch::store
