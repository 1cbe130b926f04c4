// base/mo_file.h: a message looked up in a compiled catalogue, the bytes of
// a GNU .mo file as msgfmt writes it. The Windows program reads its
// built-in catalogue so; on Linux, gettext reads the installed one.
#pragma once

#include <string_view>

namespace deckfetch::base {

// The translation of `english` in the catalogue `mo`, pointing into `mo`
// and ended by a NUL there; nullptr when `mo` has none for it (or for ""),
// or is no well-formed catalogue. Never reads outside `mo`.
const char* find_translation(std::string_view mo, std::string_view english);

// The catalogue the build compiles from po/zh_CN.po, in the Windows
// program and the unit tests (cmake/built_in_catalogue.cmake).
std::string_view built_in_catalogue();

}  // namespace deckfetch::base
