# What a user gets: the program, its message catalogues, its manual pages
# and its documents, by `cmake --install`, and the Debian package built
# from the same rules.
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
# The Chinese page: the same source translated by po4a with
# po/man/zh_CN.po (scripts/update-po keeps that in step), filled in alike,
# and given the line breaks of Chinese text (po/man/cjk-lines.pl). The
# Windows programs carry no manual page.
if(NOT WIN32)
  find_program(PO4A po4a)
  find_program(PERL perl)
  if(NOT PO4A OR NOT PERL)
    message(FATAL_ERROR "Could NOT find po4a, which translates the manual page (on Debian: apt-get install po4a)")
  endif()
  set(po4a_dir ${PROJECT_BINARY_DIR}/po4a)
  file(MAKE_DIRECTORY ${po4a_dir} ${PROJECT_BINARY_DIR}/zh_CN)
  execute_process(COMMAND ${PO4A} --no-update --quiet --srcdir ${PROJECT_SOURCE_DIR} --destdir ${po4a_dir}
                          po/man/po4a.cfg
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${po4a_dir}/zh_CN/deckfetch.1.in ${po4a_dir}/zh_CN/deckfetch.1 @ONLY)
  execute_process(COMMAND ${PERL} ${PROJECT_SOURCE_DIR}/po/man/cjk-lines.pl ${po4a_dir}/zh_CN/deckfetch.1
                          ${PROJECT_BINARY_DIR}/zh_CN/deckfetch.1
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/po/man/zh_CN.po ${PROJECT_SOURCE_DIR}/po/man/po4a.cfg
               ${PROJECT_SOURCE_DIR}/po/man/cjk-lines.pl)
endif()

option(DECKFETCH_DEBIAN_PACKAGE "lay the installed files out for the Debian package (scripts/package)" OFF)

install(TARGETS deckfetch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT WIN32)
  foreach(language ${DECKFETCH_LANGUAGES})
    install(FILES ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/deckfetch.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
  endforeach()
endif()
if(DECKFETCH_DEBIAN_PACKAGE)
  include(cmake/debian.cmake)
else()
  install(FILES ${PROJECT_BINARY_DIR}/deckfetch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(NOT WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/zh_CN/deckfetch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
  endif()
  install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
