# cmake -DMO=file.mo -DOUT=file.cpp -P built_in_catalogue.cmake: writes the
# bytes of MO as the source of base::built_in_catalogue() (base/mo_file.h).
file(READ "${MO}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
string(REGEX REPLACE "(('\\\\x..',){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUT}.part"
"// Generated from ${MO} by cmake/built_in_catalogue.cmake.
#include \"base/mo_file.h\"

namespace deckfetch::base {

namespace {

const char catalogue[] = {
    ${bytes}};

}  // namespace

std::string_view built_in_catalogue() { return {catalogue, ${size}}; }

}  // namespace deckfetch::base
")
file(RENAME "${OUT}.part" "${OUT}")
