# What both mingw-w64 toolchain files share; they set CMAKE_SYSTEM_PROCESSOR
# and VELNOTRA_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)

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
