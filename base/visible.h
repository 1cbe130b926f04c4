// base/visible.h: text from outside made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace deckfetch::base {

// Appends `text` (UTF-8) to `out` with every control character written as
// \xNN: C0, DEL, and C1 (U+0080 to U+009F, whose byte is NN). A terminal
// then shows them instead of acting on them (escape sequences, bells, a
// cursor sent back over the line).
void append_visible(std::string& out, std::string_view text);

// `text` as append_visible() writes it.
std::string visible_controls(std::string_view text);

}  // namespace deckfetch::base
