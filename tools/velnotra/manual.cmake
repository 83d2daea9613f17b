# Writes the manual page velnotra.1 with help2man from the tool's own help:
# the main help as help2man reads it, and a COMMANDS section holding the
# help of every command, so that the page says everything --help does.
#
#   cmake -DTOOL=path/to/velnotra -DHELP2MAN=path/to/help2man -DOUTPUT=velnotra.1 -P manual.cmake

# The commands a help text lists: "  name    Description".
function(listed_commands help result)
  string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*  +[A-Z]" lines "${help}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "\n  ([a-z][a-z0-9-]*) .*" "\\1" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

function(help_of words result)
  execute_process(COMMAND ${TOOL} help ${words} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "velnotra help ${words} failed: ${status}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# One command's help as roff, line for line: backslashes escaped, and no
# line may start with a dot or a quote, which roff would take as a request.
function(append_command words)
  help_of("${words}" text)
  string(REPLACE ";" " " title "${words}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  file(APPEND ${INCLUDE} ".SS \"velnotra ${title}\"\n.nf\n${text}\n.fi\n")
endfunction()

get_filename_component(directory ${OUTPUT} DIRECTORY)
set(INCLUDE ${directory}/velnotra-commands.h2m)
file(WRITE ${INCLUDE} "[COMMANDS]\n")
help_of("" main)
listed_commands("${main}" commands)
foreach(command IN LISTS commands)
  if(command STREQUAL "help")
    continue()
  endif()
  append_command("${command}")
  help_of("${command}" text)
  listed_commands("${text}" subcommands)
  foreach(subcommand IN LISTS subcommands)
    append_command("${command};${subcommand}")
  endforeach()
endforeach()

execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
          "--name=scramble and unscramble UTF-8 text, checksums and UTF-8 text utilities"
          --include=${INCLUDE} --output=${OUTPUT} ${TOOL}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
