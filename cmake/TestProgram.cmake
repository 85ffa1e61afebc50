# Test programs: their own sources are compiled without optimisation, over
# one precompiled header of the test framework and the host. Their bodies
# are thousands of expanded assertions, on which the optimiser spent most of
# a build; what they test is compiled as shipped, in the libraries they link.
# NO_HOST: a program of the art tools, which knows nothing of the host: only
# the optimisation.
#   gauges_test_program(<target> [NO_HOST])
function(gauges_test_program target)
  cmake_parse_arguments(T "NO_HOST" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -O0)
  if(NOT T_NO_HOST)
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    target_precompile_headers(${target} REUSE_FROM gauges_test_pch)
  endif()
endfunction()

# The header's owner: compiled as the programs are (position-independent
# executable code), or the compiler refuses the header and parses it again.
function(gauges_test_pch)
  add_library(gauges_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/pch.cpp)
  set_target_properties(gauges_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(gauges_test_pch PRIVATE -O0 -fPIE -Winvalid-pch)
  target_link_libraries(gauges_test_pch PRIVATE panelhost_core GTest::gtest GTest::gmock)
  target_precompile_headers(gauges_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <host/json.h> <tests/harness.h>)
endfunction()
