# 64-bit Windows: the same modules with the host's command, run under wine64
# to exercise the Windows code paths (32-bit programs cannot run here).
#   cmake -S . -B build/win64 --toolchain cmake/mingw-w64-x86_64.cmake -DGAUGES_NATIVE_DIR=build/native
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(GAUGES_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
