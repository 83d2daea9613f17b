# Compares the names a built library exports with the .def file, the version
# script, the declarations of the public header and the functions the Pascal
# unit imports: all five must list the same functions.  For the DLL it also
# checks the machine type and that only system DLLs are imported.  It also
# checks what the library imports to read the environment: nothing at all
# unless it was built with VELNOTRA_CPU_FEATURE_OVERRIDE (READS_ENVIRONMENT).
#   cmake -DLIBRARY=... -DDEF=... -DMAP=... -DHEADER=... -DEXPECTED_COUNT=N -DPLATFORM=linux|windows
#         -DNM=... -DOBJDUMP=... -DREADS_ENVIRONMENT=ON|OFF [-DPOINTER_BYTES=4|8]
#         [-DPASCAL=velnotra.pas] -P check_exports.cmake

cmake_policy(SET CMP0007 NEW)

function(fail message)
  message(FATAL_ERROR "export check: ${message}")
endfunction()

function(expect_same what expected actual)
  if(NOT "${expected}" STREQUAL "${actual}")
    fail("${what} differs\n  expected: ${expected}\n  actual:   ${actual}")
  endif()
endfunction()

# The .def file: the names after EXPORTS, comments dropped.
file(STRINGS ${DEF} def_lines)
set(def_names "")
set(in_exports FALSE)
foreach(line IN LISTS def_lines)
  string(REGEX REPLACE ";.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "EXPORTS")
    set(in_exports TRUE)
  elseif(in_exports AND NOT line STREQUAL "")
    list(APPEND def_names ${line})
  endif()
endforeach()
list(SORT def_names)
list(LENGTH def_names count)
if(NOT count EQUAL EXPECTED_COUNT)
  fail("the .def file exports ${count} functions, not ${EXPECTED_COUNT}")
endif()
foreach(name IN LISTS def_names)
  if(NOT name MATCHES "^[a-z][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
    fail("'${name}' is not a letter followed by seven digits")
  endif()
endforeach()

# The version script: the names under global:.
file(READ ${MAP} map_text)
string(REGEX REPLACE "/\\*[^*]*\\*/" "" map_text "${map_text}")
string(REGEX MATCH "global:([^}]*)local:" map_global "${map_text}")
string(REGEX MATCHALL "[a-z][0-9]+;" map_names "${CMAKE_MATCH_1}")
string(REPLACE ";;" ";" map_names "${map_names}")
list(TRANSFORM map_names REPLACE ";" "")
list(REMOVE_ITEM map_names "")
list(SORT map_names)
expect_same("version script" "${def_names}" "${map_names}")

# The header: every VELNOTRA_CALL declaration.
file(READ ${HEADER} header_text)
string(REGEX MATCHALL "VELNOTRA_CALL[ \t\n]+[a-z][0-9]+[ \t]*\\(" header_decls "${header_text}")
set(header_names "")
foreach(decl IN LISTS header_decls)
  string(REGEX MATCH "[a-z][0-9]+" name "${decl}")
  list(APPEND header_names ${name})
endforeach()
list(SORT header_names)
expect_same("public header" "${def_names}" "${header_names}")

# The Pascal import unit: every function it imports.
if(PASCAL)
  file(READ ${PASCAL} pascal_text)
  string(REGEX MATCHALL "\nfunction [a-z][0-9]+[ \t]*\\(" pascal_decls "${pascal_text}")
  list(TRANSFORM pascal_decls REPLACE "\nfunction ([a-z][0-9]+).*" "\\1")
  list(SORT pascal_decls)
  expect_same("Pascal unit" "${def_names}" "${pascal_decls}")
endif()

# imports: the names the library imports; the environment readers among them
# must be there exactly when the build reads the override.
function(expect_environment imports)
  string(REGEX MATCHALL "(secure_)?getenv|_wgetenv|GetEnvironmentVariable[AW]?|GetEnvironmentStrings[AW]?"
         readers "${imports}")
  if(READS_ENVIRONMENT AND NOT readers)
    fail("built with the processor-feature override, yet it imports no environment reader")
  elseif(NOT READS_ENVIRONMENT AND readers)
    fail("the library as shipped reads the environment: it imports ${readers}")
  endif()
endfunction()

# The built library.
if(PLATFORM STREQUAL "linux")
  execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE undefined_out
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("nm failed on ${LIBRARY}")
  endif()
  expect_environment("${undefined_out}")
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE nm_out
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("nm failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" symbols "${nm_out}")
  set(lib_names "")
  foreach(sym IN LISTS symbols)
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" sym "${sym}")
    list(APPEND lib_names ${sym})
  endforeach()
  list(SORT lib_names)
  expect_same("shared library's dynamic symbols" "${def_names}" "${lib_names}")
else()
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("objdump failed on ${LIBRARY}")
  endif()
  # The 32-bit DLL is a PE32 image for i386, the 64-bit one a PE32+ image
  # for x86-64.
  if(POINTER_BYTES EQUAL 8)
    set(format pei-x86-64)
    set(magic 020b)
    set(image "64-bit x86-64 PE32+")
  else()
    set(format pei-i386)
    set(magic 010b)
    set(image "32-bit x86 PE32")
  endif()
  if(NOT dump MATCHES "file format ${format}" OR NOT dump MATCHES "Magic[ \t]+${magic}")
    fail("${LIBRARY} is not a ${image} image")
  endif()
  if(NOT dump MATCHES "Entry 2 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Resource Directory")
    fail("${LIBRARY} carries no resources (its VERSIONINFO is missing)")
  endif()
  # Its FileDescription says "(64-bit)" (UTF-16 in the resource) in the 64-bit
  # DLL only.
  file(READ ${LIBRARY} image_bytes HEX)
  string(FIND "${image_bytes}" "2800360034002d006200690074002900" at)
  if(POINTER_BYTES EQUAL 8 AND at EQUAL -1)
    fail("the VERSIONINFO of ${LIBRARY} does not say 64-bit")
  elseif(NOT POINTER_BYTES EQUAL 8 AND NOT at EQUAL -1)
    fail("the VERSIONINFO of the 32-bit ${LIBRARY} says 64-bit")
  endif()
  # The name table runs from its title to the next blank line.
  string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
  if(start EQUAL -1)
    fail("${LIBRARY} has no export name table")
  endif()
  string(SUBSTRING "${dump}" ${start} -1 table)
  string(FIND "${table}" "\n\n" stop)
  string(SUBSTRING "${table}" 0 ${stop} table)
  # Square brackets would confuse CMake's list splitting: swap them out.
  string(REPLACE "[" "(" table "${table}")
  string(REPLACE "]" ")" table "${table}")
  string(REGEX MATCHALL "\\) [^\n]+" entries "${table}")
  list(REMOVE_AT entries 0)
  set(lib_names "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\) " "" entry "${entry}")
    string(STRIP "${entry}" entry)
    list(APPEND lib_names ${entry})
  endforeach()
  list(SORT lib_names)
  expect_same("DLL export table" "${def_names}" "${lib_names}")

  # The imported functions: the hint/name lines of the import tables.
  string(FIND "${dump}" "The Import Tables" imports_start)
  string(FIND "${dump}" "The Export Tables" imports_stop)
  if(imports_start EQUAL -1)
    fail("${LIBRARY} has no import tables")
  endif()
  math(EXPR imports_length "${imports_stop} - ${imports_start}")
  string(SUBSTRING "${dump}" ${imports_start} ${imports_length} import_tables)
  expect_environment("${import_tables}")

  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "DLL Name: " "" import "${import}")
    string(TOLOWER "${import}" lower)
    if(NOT lower MATCHES "^(kernel32|msvcrt|user32|advapi32|ntdll)\\.dll$")
      fail("the DLL imports ${import}, which is not a system DLL")
    endif()
  endforeach()
endif()

message(STATUS "export check: ${count} exports agree: ${def_names}")
