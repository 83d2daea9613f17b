# Cross-build for 64-bit Windows with mingw-w64, running the results under
# 64-bit wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELNOTRA_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model gives the test suite std::thread and std::mutex;
# with -static nothing of winpthreads is left to import.
set(CMAKE_C_COMPILER ${VELNOTRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELNOTRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELNOTRA_MINGW_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VELNOTRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian keeps the 64-bit loader out of PATH; /usr/bin/wine would pick the
# 32-bit one first.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VELNOTRA_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
  if(VELNOTRA_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELNOTRA_WINE64} CACHE FILEPATH "Runs Windows programs")
  endif()
endif()
