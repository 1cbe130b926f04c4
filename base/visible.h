// base/visible.h: text from outside made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace deckfetch::base {

// Appends `text` (UTF-8) to `out` with every control character (C0, DEL, and
// C1, U+0080 to U+009F, as its byte) written as \xNN, which a terminal shows
// instead of acting on.
void append_visible(std::string& out, std::string_view text);

// `text` as append_visible() writes it.
std::string visible_controls(std::string_view text);

}  // namespace deckfetch::base
