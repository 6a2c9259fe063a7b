# Cross-compiles for 64-bit Windows with mingw-w64. The -posix compilers are the
# ones whose C++ runtime has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAPWELL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAPWELL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAPWELL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAPWELL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAPWELL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: no libstdc++, libgcc or winpthread DLLs to ship
# beside them (or to put on wine's path).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")


# GCC 12 reports impossible overlaps inside std::string's own inlined copies
# (GCC bug 105651); with -Werror that false alarm would stop the build.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
