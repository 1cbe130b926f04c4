# The message catalogue. Each po/<language>.po is compiled by msgfmt into
# locale/<language>/LC_MESSAGES/deckfetch.mo of the build folder, laid out
# as it is installed: gettext reads it from share/locale/ on Linux, and the
# Windows program carries zh_CN's inside (base/mo_file.h).
# scripts/update-po regenerates po/deckfetch.pot from the sources.
include(GNUInstallDirs)
find_program(MSGFMT msgfmt)
if(NOT MSGFMT)
  message(FATAL_ERROR "Could NOT find msgfmt, which compiles the message catalogue "
                      "(on Debian: apt-get install gettext)")
endif()

set(DECKFETCH_LANGUAGES zh_CN)
set(catalogues "")
foreach(language ${DECKFETCH_LANGUAGES})
  set(mo ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/deckfetch.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${mo} ${PROJECT_SOURCE_DIR}/po/${language}.po
    DEPENDS ${PROJECT_SOURCE_DIR}/po/${language}.po
    COMMENT "Compiling the ${language} message catalogue")
  list(APPEND catalogues ${mo})
endforeach()
add_custom_target(catalogues ALL DEPENDS ${catalogues})

# The one built into the Windows program, and the unit tests' sample of it.
set(DECKFETCH_BUILT_IN_CATALOGUE ${PROJECT_BINARY_DIR}/built_in_catalogue.cpp)
add_custom_command(OUTPUT ${DECKFETCH_BUILT_IN_CATALOGUE}
  COMMAND ${CMAKE_COMMAND} -DMO=${PROJECT_BINARY_DIR}/locale/zh_CN/LC_MESSAGES/deckfetch.mo
          -DOUT=${DECKFETCH_BUILT_IN_CATALOGUE} -P ${PROJECT_SOURCE_DIR}/cmake/built_in_catalogue.cmake
  DEPENDS ${PROJECT_BINARY_DIR}/locale/zh_CN/LC_MESSAGES/deckfetch.mo ${PROJECT_SOURCE_DIR}/cmake/built_in_catalogue.cmake
  COMMENT "Building the zh_CN catalogue into a source")
add_custom_target(built_in_catalogue DEPENDS ${DECKFETCH_BUILT_IN_CATALOGUE})

# Where gettext looks for the catalogue at run time: the installed
# share/locale/, under /usr for the Debian package.
if(DECKFETCH_DEBIAN_PACKAGE)
  set(DECKFETCH_LOCALE_DIR /usr/${CMAKE_INSTALL_LOCALEDIR})
else()
  set(DECKFETCH_LOCALE_DIR ${CMAKE_INSTALL_FULL_LOCALEDIR})
endif()
