# Cross-build for 32-bit Windows with mingw-w64, running the results under wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELNOTRA_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VELNOTRA_WINE NAMES wine)
  if(VELNOTRA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELNOTRA_WINE} CACHE FILEPATH "Runs Windows programs")
  endif()
endif()
