# The template site's address, checked when the build is configured: a
# wrong one would only show at the first fetch, as addresses with three
# slashes or a scheme the program does not speak.
#
# In script mode, for the tests:
#   cmake -DSITE_ADDRESS=http://www.example.com -P cmake/site_address.cmake

function(check_site_address address)
  set(expected "expected http:// or https://, a host (optionally :port), no path and no trailing slash, such as http://www.example.com")
  if(NOT address MATCHES "^https?://")
    message(FATAL_ERROR "SITE_ADDRESS \"${address}\" does not start with http:// or https://; ${expected}")
  endif()
  string(REGEX REPLACE "^https?://" "" rest "${address}")
  if(rest MATCHES "/")
    message(FATAL_ERROR "SITE_ADDRESS \"${address}\" holds a path or a trailing slash; ${expected}")
  endif()
  if(NOT rest MATCHES "^([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]+)?$"
     AND NOT rest MATCHES "^\\[[0-9A-Fa-f:.]+\\](:[0-9]+)?$")
    message(FATAL_ERROR "SITE_ADDRESS \"${address}\" has no valid host; ${expected}")
  endif()
  if(rest MATCHES ":([0-9]+)$")
    if(CMAKE_MATCH_1 LESS 1 OR CMAKE_MATCH_1 GREATER 65535)
      message(FATAL_ERROR "SITE_ADDRESS \"${address}\" has a port outside 1 to 65535; ${expected}")
    endif()
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  check_site_address("${SITE_ADDRESS}")
endif()
