# What a user gets: the program, its manual page and its documents, by
# `cmake --install`, and the Debian package built from the same rules.
include(GNUInstallDirs)

# The manual page carries the release date of this version's CHANGELOG
# entry, so that a version without an entry is noticed when configuring.
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" release_heading
     REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT release_heading)
  message(FATAL_ERROR "CHANGELOG.md has no entry \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for "
                      "the version in CMakeLists.txt")
endif()
string(REGEX REPLACE ".* - " "" DECKFETCH_RELEASE_DATE "${release_heading}")
configure_file(docs/deckfetch.1.in deckfetch.1 @ONLY)

option(DECKFETCH_DEBIAN_PACKAGE "lay the installed files out for the Debian package (scripts/package)" OFF)

install(TARGETS deckfetch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(DECKFETCH_DEBIAN_PACKAGE)
  include(cmake/debian.cmake)
else()
  install(FILES ${PROJECT_BINARY_DIR}/deckfetch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
