# Installs the build into a prefix and builds small hosts against it, as a
# user of the installed package would.
#
#   cmake -DSTEP=install -DBUILD_DIR=... -DWORK_DIR=... [-DEMULATOR=...] -P consumer_test.cmake
#     installs BUILD_DIR, moves the installed tree to WORK_DIR/prefix (the
#     package must not depend on where it was installed) and checks its files
#     and the installed tool.
#   cmake -DSTEP=consume -DMODE=cmake|pkg-config -DWORK_DIR=... -DSOURCE_DIR=...
#         -DGENERATOR=... [-DTOOLCHAIN=...] [-DEMULATOR=...] [-DC_COMPILER=...]
#         [-DCXX_COMPILER=...] [-DC_FLAGS=...] [-DCXX_FLAGS=...] [-DLINKER_FLAGS=...]
#         -P consumer_test.cmake
#     configures, builds and runs the consumer project SOURCE_DIR/MODE: a C
#     host on velnotra.h and a C++ host on velnotra.hpp.

cmake_policy(SET CMP0007 NEW)

set(run_directory ${CMAKE_CURRENT_BINARY_DIR})
function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${run_directory} RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(emulator "")
if(EMULATOR)
  set(emulator ${CMAKE_COMMAND} -E env WINEPATH=${prefix}/bin ${EMULATOR})
endif()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${WORK_DIR})
  run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/staging)
  file(RENAME ${WORK_DIR}/staging ${prefix})
  set(expected include/velnotra.h include/velnotra.hpp lib/cmake/velnotra/velnotraConfig.cmake
               lib/cmake/velnotra/velnotraConfigVersion.cmake lib/cmake/velnotra/velnotraTargets.cmake
               lib/pkgconfig/velnotra.pc lib/python3/dist-packages/velnotra/__init__.py
               lib/python3/dist-packages/velnotra/_paths.py)
  if(EMULATOR)
    list(APPEND expected bin/velnotra.exe bin/velnotra.dll lib/libvelnotra.dll.a lib/velnotra.def)
    set(tool ${prefix}/bin/velnotra.exe)
  else()
    list(APPEND expected bin/velnotra lib/libvelnotra.so)
    set(tool ${prefix}/bin/velnotra)
  endif()
  foreach(file IN LISTS expected)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "the installed tree lacks ${file}")
    endif()
  endforeach()
  file(READ ${prefix}/lib/pkgconfig/velnotra.pc pc_text)
  if(pc_text MATCHES "${WORK_DIR}")
    message(FATAL_ERROR "velnotra.pc names the build's paths:\n${pc_text}")
  endif()
  run("the installed tool" ${emulator} ${tool} --version)
  if(NOT last_output MATCHES "^velnotra [0-9]+\\.[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "the installed tool answered: ${last_output}")
  endif()
  return()
endif()

if(NOT STEP STREQUAL "consume")
  message(FATAL_ERROR "STEP must be install or consume")
endif()

set(build ${WORK_DIR}/${MODE})
file(REMOVE_RECURSE ${build})
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/${MODE} -B ${build} -G ${GENERATOR}
              -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix})
if(TOOLCHAIN)
  # Cross builds search only below their root paths: the prefix is one.
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${prefix})
elseif(C_COMPILER)
  list(APPEND configure -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
if(C_FLAGS)
  list(APPEND configure "-DCMAKE_C_FLAGS=${C_FLAGS}")
endif()
if(CXX_FLAGS)
  list(APPEND configure "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
if(LINKER_FLAGS)
  list(APPEND configure "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
endif()
# pkg-config sees the installed tree and nothing of the system's.
run("configuring the ${MODE} consumer" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=
    PKG_CONFIG_LIBDIR=${prefix}/lib/pkgconfig ${configure})
run("building the ${MODE} consumer" ${CMAKE_COMMAND} --build ${build})
set(run_directory ${build})
foreach(host consumer consumer_cpp)
  set(program ${build}/${host})
  if(EMULATOR)
    string(APPEND program .exe)
  endif()
  run("running the ${MODE} ${host}" ${emulator} ${program})
  message(STATUS "${last_output}")
endforeach()
