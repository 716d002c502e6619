# Read by cpack for each generator before it packs (CPACK_PROJECT_CONFIG_FILE).
#
# Time stamps: SOURCE_DATE_EPOCH as the builder gives it, else the time of
# the last commit, so that every package of one commit carries the same
# times (cpack itself stamps the members of its archives with it; the scripts
# of packaging/ read it too). Without either, the packages carry the time of
# packing, and one line says so.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_VANTARIS_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  else()
    message(NOTICE "vantaris: no SOURCE_DATE_EPOCH and no git history: the packages carry the time of packing")
  endif()
elseif(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "vantaris: SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a number of seconds")
endif()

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

# vantaris.pc (CMakeLists.txt): the .deb's names /usr, where dpkg puts it, not
# cpack's staging directory; the archives', which may be unpacked anywhere,
# find their prefix from where they lie.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(CPACK_PACKAGING_INSTALL_PREFIX)
    set(ENV{VANTARIS_PC_PREFIX} "${CPACK_PACKAGING_INSTALL_PREFIX}")
  else()
    set(ENV{VANTARIS_PC_PREFIX} /usr)
  endif()
else()
  set(ENV{VANTARIS_PC_PREFIX} relocatable)
endif()
