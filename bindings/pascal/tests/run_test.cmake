# Compiles the Pascal test program with fpc against the unit and the library
# in LIBRARY_DIR (which holds the libvelnotra.so link), then runs it.
#   cmake -DFPC=... -DUNIT_DIR=... -DPROGRAM=... -DLIBRARY_DIR=... -DWORK_DIR=... -P run_test.cmake
# LIBRARY_DIR may be empty for a library installed on the system.

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  message(STATUS "${output}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(library_options "")
set(environment "")
if(LIBRARY_DIR)
  set(library_options -Fl${LIBRARY_DIR})
  set(environment LD_LIBRARY_PATH=${LIBRARY_DIR})
endif()
run("compiling ${PROGRAM}" ${FPC} -l- -vew -Sew -FU${WORK_DIR} -Fu${UNIT_DIR} ${library_options}
    -o${WORK_DIR}/velnotra_test ${PROGRAM})
run("running the Pascal test program" ${CMAKE_COMMAND} -E env ${environment}
    ${WORK_DIR}/velnotra_test ${WORK_DIR})
