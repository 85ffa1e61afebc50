# Runs one scenario through the command and checks what it prints.
#   trace mode: exit 0 and standard output equal to the expected trace
#   error mode: exit non-zero, nothing on standard output, one line on
#               standard error
execute_process(COMMAND ${HOST} run ${SCENARIO}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(MODE STREQUAL "trace")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}: ${err}")
  endif()
  file(READ ${EXPECTED} expected)
  if(NOT out STREQUAL expected)
    file(WRITE ${ACTUAL} "${out}")
    message(FATAL_ERROR "the trace differs from ${EXPECTED}; it was written to ${ACTUAL}:\n${out}")
  endif()
else()
  if(status EQUAL 0)
    message(FATAL_ERROR "the scenario was accepted:\n${out}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "partial output on standard output:\n${out}")
  endif()
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines count)
  if(NOT count EQUAL 1 OR NOT err MATCHES "^panelhost: ")
    message(FATAL_ERROR "expected one line on standard error, got:\n${err}")
  endif()
endif()
