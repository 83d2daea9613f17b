# Fails when an #include in src/ points where the layers do not allow:
# every folder may include its own headers and those of the layers listed
# for it below, and nothing includes the export layer.  Run as
#   cmake -DSOURCE_DIR=<src> -P check_layering.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(allowed_base "base")
set(allowed_state "base;state")
set(allowed_text "base;text")
set(allowed_files "base;files")
set(allowed_check "base;state;check")
set(allowed_codec "base;state;check;codec")
set(allowed_exports "base;state;text;files;check;codec;exports")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(violations "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${source}")
  if(NOT DEFINED allowed_${layer})
    list(APPEND violations "${source}: in no known layer")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^/\"]+)/.*$" "\\1" target "${line}")
    if(NOT target IN_LIST allowed_${layer})
      list(JOIN allowed_${layer} ", " allowed)
      list(APPEND violations "${source}: ${line} (${layer} may include ${allowed})")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " report)
  message(FATAL_ERROR "includes against the layering:\n  ${report}")
endif()
list(LENGTH sources count)
message(STATUS "layering: ${count} files, every include points down or within its layer")
