# cmake -DPAGE=docs/vantaris.1 -P groff_check.cmake
# Formats the page with groff's man macros and every warning on; fails on any
# output or a non-zero status. Without groff it says so, and CTest skips it.
find_program(GROFF groff)
if(NOT GROFF)
  message("groff not found (Debian: apt-get install groff-base): ${PAGE} is not checked")
  return()
endif()
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "groff -man -ww -z ${PAGE}: status ${status}\n${output}")
endif()
message("groff -man -ww -z ${PAGE}: no warning")
