# Run by CPack once it has made the ZIP: the ZIP is written again from the
# same staged files by packaging/write_zip.py. CPack's own writer (libarchive)
# takes the entries' order from the directory listing and stores the files'
# access and change times and the build's time zone, so two builds of one
# commit would differ; this one gives every entry the commit's time (a fixed
# date outside a git checkout) and writes them in name order.
cmake_minimum_required(VERSION 3.25)
set(epoch 1072915200)  # 2004-01-01 00:00 UTC
find_program(git git)
if(git)
  execute_process(COMMAND ${git} -C ${CPACK_GAUGES_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND commit_time MATCHES "^[0-9]+$")
    set(epoch ${commit_time})
  endif()
endif()
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CPACK_GAUGES_PYTHON} ${CPACK_GAUGES_SOURCE_DIR}/packaging/write_zip.py
                          ${CPACK_TEMPORARY_DIRECTORY} ${zip} ${epoch}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot write ${zip} again in name order with fixed times")
  endif()
endforeach()
