cmake_minimum_required(VERSION 3.25)
# Makes the catalogue again and compares it with the copy in docs/: the same
# files, byte for byte.
#   HOST   panelhost     GAUGES  the modules     TABLE  the state table
#   DOCS   the committed copy                    WORK   a folder to write into
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${HOST} catalogue --gauges ${GAUGES} --table ${TABLE} -o ${WORK}
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "panelhost catalogue failed: ${err}")
endif()
file(GLOB made RELATIVE ${WORK} ${WORK}/*)
file(GLOB kept RELATIVE ${DOCS} ${DOCS}/*)
list(SORT made)
list(SORT kept)
set(faults "")
foreach(f IN LISTS made)
  if(NOT f IN_LIST kept)
    string(APPEND faults "  ${f} is missing from ${DOCS}\n")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${f} ${DOCS}/${f} RESULT_VARIABLE differs)
    if(differs)
      string(APPEND faults "  ${f} differs\n")
    endif()
  endif()
endforeach()
foreach(f IN LISTS kept)
  if(NOT f IN_LIST made)
    string(APPEND faults "  ${f} is no longer made\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${DOCS} is not what panelhost catalogue makes now (the new one is in ${WORK}):\n${faults}"
                      "Make it again: rm -r docs/catalogue && build/native/bin/panelhost catalogue "
                      "--table panels/catalogue.json -o docs/catalogue")
endif()
