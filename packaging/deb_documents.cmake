# Run by cpack after it has installed what it packs and before it packs it
# (CPACK_PRE_BUILD_SCRIPTS), for the .deb only: its documentation directory as
# Debian has it. The licence stands in the copyright file (machine-readable,
# the Debian source package's packaging/debian/copyright), and LICENSE, which the README links to, becomes a link to
# it; the changelog is packaging/changelog.in, its latest entry signed by the
# maintainer at the time of the last commit, compressed as Debian wants it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(source ${CPACK_VANTARIS_SOURCE_DIR}/packaging)
set(doc ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_VANTARIS_DOC_DIR})
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

configure_file(${source}/debian/copyright ${doc}/copyright COPYONLY)
file(CHMOD ${doc}/copyright PERMISSIONS ${readable})
file(REMOVE ${doc}/LICENSE)
file(CREATE_LINK copyright ${doc}/LICENSE SYMBOLIC)

# The latest entry must be the version packed: a new version needs its entry.
file(STRINGS ${source}/changelog.in latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^vantaris \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "vantaris: packaging/changelog.in begins \"${latest}\", "
                      "not with an entry for ${CPACK_PACKAGE_VERSION}")
endif()
set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog ${CPACK_TOPLEVEL_DIRECTORY}/changelog)
configure_file(${source}/changelog.in ${changelog} @ONLY)
find_program(gzip gzip REQUIRED)
execute_process(COMMAND ${gzip} -n -9 -c ${changelog} OUTPUT_FILE ${doc}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${doc}/changelog.gz PERMISSIONS ${readable})
