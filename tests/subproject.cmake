# Builds tests/subproject, a project that adds this tree with add_subdirectory,
# in BUILD (kept between runs), and runs its program.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${TREE}/tests/subproject -B ${BUILD} -G Ninja -DGAUGES_TREE=${TREE}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "configuring a project that adds the tree failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target gauges_user --parallel 2 RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "building it failed")
endif()
execute_process(COMMAND ${BUILD}/gauges_user RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(failed OR NOT out STREQUAL "loaded 1 gauge\n")
  message(FATAL_ERROR "its program failed: ${out}${err}")
endif()
