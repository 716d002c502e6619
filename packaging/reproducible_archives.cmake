# Run by cpack after it has made a package (CPACK_POST_BUILD_SCRIPTS): each
# package made again from its own members, so that one commit gives the same
# bytes wherever, whenever and by whomever it is packed. cpack stamps the
# members with SOURCE_DATE_EPOCH (packaging/cpack_config.cmake), but takes the
# modes of the .deb's ar members from the builder's umask, packs the .tar.gz
# and the .zip in the order it found the files, with the builder's user and
# group, and the .zip in local time. Here every member gets rwxr-xr-x or
# rw-r--r--; the .deb is built again by dpkg-deb, as Debian builds one (in
# name order, owned by root, stamped with SOURCE_DATE_EPOCH; gzip, whose
# output does not depend on the number of cores as xz's may); the .tar.gz
# goes in name order, owned by 0:0, gzip without name or time; the .zip in
# name order, without the owner and extra time fields, its DOS times in UTC.
if(NOT CPACK_GENERATOR MATCHES "^(DEB|TGZ|ZIP)$")
  return()
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(NOTICE "vantaris: no SOURCE_DATE_EPOCH: ${CPACK_PACKAGE_FILES} is left as cpack made it")
  return()
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})
set(tools touch chmod)
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND tools dpkg-deb)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  list(APPEND tools tar gzip)
else()
  list(APPEND tools zip)
endif()
foreach(tool IN LISTS tools)
  find_program(${tool}_program ${tool})
  if(NOT ${tool}_program)
    message(NOTICE "vantaris: ${tool} not found: ${CPACK_PACKAGE_FILES} is left as cpack made it")
    return()
  endif()
endforeach()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(members ${CPACK_TOPLEVEL_DIRECTORY}/repack)
  file(REMOVE_RECURSE ${members})
  file(MAKE_DIRECTORY ${members})
  if(CPACK_GENERATOR STREQUAL "DEB")
    # The files and, in DEBIAN/, the control files.
    execute_process(COMMAND ${dpkg-deb_program} --raw-extract ${package} ${members}
                    COMMAND_ERROR_IS_FATAL ANY)
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${members}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND ${chmod_program} -R u=rwX,go=rX . WORKING_DIRECTORY ${members}
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${touch_program} -h -d @${epoch} ${members} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE names LIST_DIRECTORIES true RELATIVE ${members} ${members}/*)
  list(SORT names)
  foreach(name IN LISTS names)
    execute_process(COMMAND ${touch_program} -h -d @${epoch} ${name} WORKING_DIRECTORY ${members}
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(GLOB top RELATIVE ${members} ${members}/*)
  file(REMOVE ${package})
  if(CPACK_GENERATOR STREQUAL "DEB")
    execute_process(COMMAND ${dpkg-deb_program} --root-owner-group -Zgzip -z9 --build ${members} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  elseif(CPACK_GENERATOR STREQUAL "TGZ")
    execute_process(
      COMMAND ${tar_program} --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
              --mtime=@${epoch} -cf - ${top}
      COMMAND ${gzip_program} -n -9
      WORKING_DIRECTORY ${members} OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
  else()
    # Files only, as cpack packs them; -X leaves out the owner and the extra
    # time fields, TZ the host's time zone from the DOS time stamps.
    set(files "")
    foreach(name IN LISTS names)
      if(NOT IS_DIRECTORY ${members}/${name})
        list(APPEND files ${name})
      endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${zip_program} -X -9 -q ${package} ${files}
                    WORKING_DIRECTORY ${members} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${members})
endforeach()
