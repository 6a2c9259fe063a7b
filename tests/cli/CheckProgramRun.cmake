# Runs a program without any display and checks its exit status, standard
# output and error output.
#   cmake -DPROGRAM=<file> "-DARGS=a|b" -DSTATUS=<n> [-DOUT=<regex>] [-DERR=<regex>]
#         -P CheckProgramRun.cmake
# OUT and ERR must match; an empty one (the default) means nothing on that
# output. In these regular expressions "." matches a line end too.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=TAPWELL_HOME
          "${PROGRAM}" ${args}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
set(problems "")
if(NOT "${status}" STREQUAL "${STATUS}")
  string(APPEND problems "exit status ${status}, expected ${STATUS}\n")
endif()
foreach(stream OUT ERR)
  string(TOLOWER "${stream}" var)
  if("${${stream}}" STREQUAL "")
    if(NOT "${${var}}" STREQUAL "")
      string(APPEND problems "unexpected ${var}put\n")
    endif()
  elseif(NOT "${${var}}" MATCHES "${${stream}}")
    string(APPEND problems "${var}put does not match: ${${stream}}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${PROGRAM} ${args}:\n${problems}--- output:\n${out}--- error output:\n${err}")
endif()
