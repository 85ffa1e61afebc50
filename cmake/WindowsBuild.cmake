# The Windows flavours, read by the top-level CMakeLists.txt in place of the
# native build when a mingw-w64 toolchain file is given:
#
#   32-bit (cmake/mingw-w64-i686.cmake): the deliverables, every module as
#          gauges/<Name>.gau, with the stand-in GaugeSound.dll beside them.
#   64-bit (cmake/mingw-w64-x86_64.cmake): the same modules, the test-only
#          modules in testgauges/ and the host's command bin/panelhost.exe
#          (without the renderer), which the conformance run drives under Wine.
#
# Both take their bitmaps from the native art tools, built in the native build
# named by GAUGES_NATIVE_DIR; the 64-bit flavour also compares its traces with
# that build's panelhost.
enable_language(RC)

set(GAUGES_NATIVE_DIR "" CACHE PATH
    "A configured native build of this source tree: its art tools draw the bitmaps; its panelhost is the reference of the conformance run")
if(NOT GAUGES_NATIVE_DIR)
  message(FATAL_ERROR "The Windows build needs -DGAUGES_NATIVE_DIR=<a native build of this tree> "
                      "(scripts/build win32 and win64 set it up)")
endif()
get_filename_component(GAUGES_NATIVE_DIR "${GAUGES_NATIVE_DIR}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
if(NOT EXISTS ${GAUGES_NATIVE_DIR}/CMakeCache.txt)
  # Configured here when it is not (as scripts/build does), so that a preset
  # or a plain cmake command needs nothing done first.
  message(STATUS "Configuring the native build in ${GAUGES_NATIVE_DIR}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${GAUGES_NATIVE_DIR} -G ${CMAKE_GENERATOR}
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "${GAUGES_NATIVE_DIR} is not a configured build directory and configuring it failed: "
                        "configure the native build first (cmake -S . -B ${GAUGES_NATIVE_DIR} -G Ninja)")
  endif()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(host_default ON)
else()
  set(host_default OFF)
endif()
option(GAUGES_WINDOWS_HOST "Build the host's command and the test-only modules for the conformance run" ${host_default})

# The C99 printf of mingw-w64 rather than msvcrt's: readouts must print the same
# characters as glibc does. platform/win_format.cpp mends the one difference
# left (the sign of a not-a-number) through the --wrap options of winsvc.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
# <windows.h> without min/max macros and without the headers whose names clash
# with the panel system's records.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
# The C++ runtime and libgcc go into each file: a module may import nothing but
# the system's own libraries.
add_link_options(-static)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Doubles in SSE2 registers, as on 64-bit Windows and Linux: x87 arithmetic
  # keeps extra precision between steps, and the modules must compute what the
  # tests see. Every processor since the Pentium 4 has SSE2.
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# The header-only libraries the host uses, without the rest of the build
# machine's /usr/include.
set(GAUGES_HEADER_DIR ${PROJECT_BINARY_DIR}/header-only)
function(_gauges_header_only target header)
  find_path(_dir ${header} PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT _dir)
    message(FATAL_ERROR "${header} not found: install the Debian package that has it (scripts/setup)")
  endif()
  get_filename_component(top ${header} DIRECTORY)
  file(MAKE_DIRECTORY ${GAUGES_HEADER_DIR})
  file(CREATE_LINK ${_dir}/${top} ${GAUGES_HEADER_DIR}/${top} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} SYSTEM INTERFACE ${GAUGES_HEADER_DIR})
  unset(_dir CACHE)
endfunction()

include(GaugeWindows)

add_subdirectory(platform)
add_subdirectory(sound)
add_subdirectory(frame)
if(GAUGES_WINDOWS_HOST)
  _gauges_header_only(nlohmann_json::nlohmann_json nlohmann/json.hpp)
  _gauges_header_only(CLI11::CLI11 CLI/CLI.hpp)
  add_subdirectory(host)
endif()
add_subdirectory(gauges)
if(GAUGES_WINDOWS_HOST OR CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Only the test-only modules: tests/CMakeLists.txt stops there on Windows.
  # The 32-bit ones run in the native host's emulated process.
  add_subdirectory(tests)
endif()
enable_testing()
add_subdirectory(tests/windows)

# The release package of the deliverables (cmake/package.cmake).
if(GAUGES_INSTALL AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  include(package)
endif()

# Once every module is known: the native targets this build needs.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _gauges_windows_native_tools)
