// app/catalogue.h: the sixty template categories a user can choose from.
#pragma once

#include <array>
#include <string_view>

namespace deckfetch::app {

struct Category {
  int number;  // 1 to 60, the key the user types
  std::string_view label;  // shown in the menu (UTF-8)
  std::string_view section;  // "moban" or "xiazai"
  std::string_view slug;  // names the listing and its pages
};

// Entries in menu order; entry n stands at index n - 1. Entries 35 and 36,
// and 43 and 60, open the same listing on purpose.
extern const std::array<Category, 60> catalogue;

}  // namespace deckfetch::app
