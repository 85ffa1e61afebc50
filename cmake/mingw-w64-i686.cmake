# 32-bit Windows, the simulator's own platform: the deliverable .gau files.
#   cmake -S . -B build/win32 --toolchain cmake/mingw-w64-i686.cmake -DGAUGES_NATIVE_DIR=build/native
set(CMAKE_SYSTEM_PROCESSOR x86)
set(GAUGES_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
