# Cross-build for 64-bit Windows with mingw-w64, running the results under
# 64-bit wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELNOTRA_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Debian keeps the 64-bit loader out of PATH; /usr/bin/wine would pick the
# 32-bit one first.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VELNOTRA_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
  if(VELNOTRA_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELNOTRA_WINE64} CACHE FILEPATH "Runs Windows programs")
  endif()
endif()
