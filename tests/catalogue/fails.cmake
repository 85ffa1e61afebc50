# The command ends as tests/cli/check.cmake checks, and leaves no NOTHING behind.
file(REMOVE_RECURSE ${NOTHING})
include(${CMAKE_CURRENT_LIST_DIR}/../cli/check.cmake)
if(EXISTS ${NOTHING})
  message(FATAL_ERROR "a failed catalogue still wrote ${NOTHING}")
endif()
