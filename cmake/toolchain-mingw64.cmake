# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (POSIX threads
# flavour, needed for std::thread). How the project links the compiler's
# runtime is its own choice (NOLVAR_STATIC_RUNTIME in CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NOLVAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NOLVAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NOLVAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${NOLVAR_MINGW_TRIPLE}-windres)

# Debian's MinGW GCC 12 reports overlaps inside std::string concatenation
# that cannot happen (GCC bug 105329); the host's GCC 12.2 does not.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Libraries and headers come only from the MinGW sysroot and from prefixes
# named on the command line (the GoogleTest built for this toolchain);
# programs (the build tools) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${NOLVAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and test discovery run the Windows programs under Wine unless the
# caller names another emulator.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(NOLVAR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(NOLVAR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${NOLVAR_WINE})
  endif()
endif()
