# The Debian package: hardened flags from dpkg-buildflags, the files laid
# out as Debian wants them (compressed manual page, copyright and changelog
# in /usr/share/doc/deckfetch/), and CPack's DEB generator with the
# dependencies read from the binary by dpkg-shlibdeps.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
find_program(GZIP gzip REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${flags_CPPFLAGS} ${flags_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${flags_LDFLAGS}")

set(DECKFETCH_MAINTAINER "the deckfetch authors <deckfetch@example.org>" CACHE STRING
    "the Maintainer field of the Debian package")
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${debian_dir})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

# copyright in Debian's machine-readable form, its licence text taken from LICENSE
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" licence "${licence}")   # title and copyright line
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${debian_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: deckfetch

Files: *
Copyright: ${holder}
License: Expat
 ${licence}
")

# A native package's changelog, in Debian's form, pointing at CHANGELOG.md.
execute_process(COMMAND date -R -u -d "${DECKFETCH_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE release_time OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${debian_dir}/changelog
"deckfetch (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}; what it holds is in
    /usr/share/doc/deckfetch/CHANGELOG.md.

 -- ${DECKFETCH_MAINTAINER}  ${release_time}
")
file(MAKE_DIRECTORY ${debian_dir}/zh_CN)
foreach(file changelog deckfetch.1 zh_CN/deckfetch.1)
  set(source ${PROJECT_BINARY_DIR}/${file})
  if(file STREQUAL "changelog")
    set(source ${debian_dir}/changelog)
  endif()
  execute_process(COMMAND ${GZIP} -9n -c ${source} OUTPUT_FILE ${debian_dir}/${file}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(FILES ${debian_dir}/deckfetch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${debian_dir}/zh_CN/deckfetch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
install(FILES README.md CHANGELOG.md ${debian_dir}/copyright ${debian_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME deckfetch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DECKFETCH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download presentation templates from a template site")
# CPack puts the summary on the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "deckfetch shows a numbered menu of 60 template categories, reads one
answer, walks every listing page of that category on the template site
and stores each template's download in /newnew/ under the template's
title, with one line per listing page and per download and a pause after
each download.
.
Each download is stored whole or not at all, a file already there is never
overwritten, and every stored file is marked with its origin in extended
attributes. The site's address is fixed when the program is built.")
include(CPack)
