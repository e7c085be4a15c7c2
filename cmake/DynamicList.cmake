# Writes a linker dynamic list of every symbol the module at MODULE names,
# defined or not, so that the program exports only those: what the module
# takes from it, and the inline and template copies both hold, which must
# stay one object. Names the program lacks are ignored by the linker.
execute_process(COMMAND "${NM}" -D "${MODULE}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  # "<address> <type> <name>" or "<type> <name>" for one the module needs;
  # versioned names come from system libraries, never from the program.
  if(NOT line MATCHES "([^ ]+)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(NOT name MATCHES "@")
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\";\n  \"" body)
set(text "{\n  \"${body}\";\n};\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
