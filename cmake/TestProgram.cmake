# Test programs: their own sources are compiled without optimisation, over
# one precompiled header of the test framework and the host. Their bodies
# are thousands of expanded assertions, on which the optimiser spent most of
# a build; what they test is compiled as shipped, in the libraries they link.
# NO_HOST: a program of the art tools, which knows nothing of the host: only
# the optimisation.
# Under the sanitizers their own sources get AddressSanitizer alone: the
# undefined-behaviour checks are for the code under test, built with all of
# them in its libraries and modules; on the tests' expanded assertions they
# cost a quarter of those files' compile time. (A header's inline function
# compiled in both may keep the test's copy.)
#   gauges_test_program(<target> [NO_HOST])
function(gauges_test_program target)
  cmake_parse_arguments(T "NO_HOST" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -O0 ${GAUGES_TEST_SANITIZE})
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
  target_compile_options(gauges_test_pch PRIVATE -O0 -fPIE -Winvalid-pch ${GAUGES_TEST_SANITIZE})
  target_link_libraries(gauges_test_pch PRIVATE panelhost_core GTest::gtest GTest::gmock)
  target_precompile_headers(gauges_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <host/json.h> <tests/harness.h>)
endfunction()

# Registers a test program's cases with CTest, each a test of its own. Under
# the sanitizers the program runs whole as one test instead: a sanitized
# process takes longer to start (0.3 to 0.5 s) than most cases take to run,
# and one process also carries what a case leaves behind into the next.
# (`<program> --gtest_filter=...` runs some of its cases.)
# LONG: under the sanitizers, the program runs long enough that it is
# started before the others (CTest starts the costliest first), not last.
#   gauges_add_tests(<target> [LONG] [PROPERTIES <property> <value>...])
function(gauges_add_tests target)
  cmake_parse_arguments(T "LONG" "" "PROPERTIES" ${ARGN})
  if(GAUGES_SANITIZE)
    add_test(NAME ${target} COMMAND ${target})
    if(T_PROPERTIES)
      set_tests_properties(${target} PROPERTIES ${T_PROPERTIES})
    endif()
    set_tests_properties(${target} PROPERTIES TIMEOUT 900)
    if(T_LONG)
      set_tests_properties(${target} PROPERTIES COST 100)
    endif()
  elseif(T_PROPERTIES)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
