# What both Windows toolchain files share: Debian's mingw-w64 cross compilers
# (the win32 thread model, which needs no threading DLL beside the modules)
# and a search that finds the target's libraries and headers only in its own
# sysroot, never the build machine's /usr/include.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${GAUGES_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${GAUGES_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${GAUGES_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GAUGES_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
