# Runs the example program and compares its standard output with EXPECTED;
# it must exit with status 0 and write nothing to standard error.
#
#   cmake -DPROGRAM=... -DEXPECTED=... -P run_example.cmake
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM}: status ${status}, standard error \"${err}\", output\n${out}"
                      "where ${EXPECTED} wants\n${expected}")
endif()
