# Read by cpack for each generator before it packs (CPACK_PROJECT_CONFIG_FILE).
#
# The .deb's maintainer: VANTARIS_DEB_MAINTAINER at configure time, else whoever
# builds it, read as Debian's own tools (dch, debuild) read it: the name from
# DEBFULLNAME, the address from DEBEMAIL, which may also carry the name as
# "Name <address>". Never made up: without one the .deb is not made.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
    set(name "$ENV{DEBFULLNAME}")
    set(address "$ENV{DEBEMAIL}")
    if(address MATCHES "^(.*[^ ]) *<(.*)>$")
      if(name STREQUAL "")
        set(name "${CMAKE_MATCH_1}")
      endif()
      set(address "${CMAKE_MATCH_2}")
    endif()
    if(name STREQUAL "" OR address STREQUAL "")
      message(FATAL_ERROR "vantaris: the .deb needs a maintainer: set DEBFULLNAME and DEBEMAIL "
                          "(or configure with -DVANTARIS_DEB_MAINTAINER=\"Name <address>\")")
    endif()
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${name} <${address}>")
  endif()
  # One line of the control file: a name without brackets or commas, one
  # address, no control character.
  set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
  set(well_formed TRUE)
  foreach(code RANGE 1 31)
    string(ASCII ${code} control)
    string(FIND "${maintainer}" "${control}" at)
    if(NOT at EQUAL -1)
      set(well_formed FALSE)
    endif()
  endforeach()
  if(NOT well_formed OR NOT maintainer MATCHES "^[^<>,]*[^<>, ] <[^<>@ ]+@[^<>@ ]+>$")
    string(REGEX REPLACE "[\n\r]" " " maintainer "${maintainer}")
    message(FATAL_ERROR "vantaris: the .deb's maintainer \"${maintainer}\" is not \"Name <address>\"")
  endif()
endif()
