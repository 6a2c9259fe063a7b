# Puts the Windows programs and the help into one zip file.
#   cmake -DOUTPUT=<zip> -DTAPCHECK=<tapcheck.exe> -DHELP=<help folder>
#         -DREADME=<README-Windows.txt> -DDEFAULTS=<DefaultSettings.ini>
#         [-DPROGRAM=<Tapwell.exe>] [-DSTRIP=<strip program>] -P PackageWindows.cmake
# The zip holds Tapwell.exe (when given), tapcheck.exe, the default settings
# and README-Windows.txt side by side, with Tapwell.chm beside them when the
# help folder has it, and otherwise the HTML help in a "help" folder: the two
# places the program looks for its help. With STRIP the programs go in without
# their symbols. The read-me and the settings get Windows' line ends, and the
# read-me's @HELP_ENTRY@ line names the help the zip holds.
cmake_minimum_required(VERSION 3.25)
foreach(required OUTPUT TAPCHECK HELP README DEFAULTS)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "PackageWindows: ${required} is not given")
  endif()
endforeach()
foreach(file ${TAPCHECK} ${README} ${DEFAULTS} ${PROGRAM})
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "PackageWindows: ${file} does not exist")
  endif()
endforeach()
find_program(ZIP zip)
if(NOT ZIP)
  message(FATAL_ERROR "PackageWindows: zip is not installed (Debian: zip; scripts/install-deps mingw)")
endif()

set(stage "${OUTPUT}.stage")
file(REMOVE_RECURSE "${stage}")
file(REMOVE "${OUTPUT}")
file(MAKE_DIRECTORY "${stage}")
# A program as it goes into the zip: without its symbols when STRIP is given.
function(add_program from to)
  if(STRIP)
    execute_process(COMMAND "${STRIP}" --strip-all -o "${to}" "${from}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "PackageWindows: ${STRIP} failed on ${from} (${result})")
    endif()
  else()
    file(COPY_FILE "${from}" "${to}")
  endif()
endfunction()

# A text file with CR LF line ends, whatever it had; @HELP_ENTRY@ replaced.
function(add_text from to)
  file(READ "${from}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "@HELP_ENTRY@" "${helpEntry}" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${to}" "${text}")
endfunction()

if(PROGRAM)
  add_program("${PROGRAM}" "${stage}/Tapwell.exe")
endif()
add_program("${TAPCHECK}" "${stage}/tapcheck.exe")
if(EXISTS "${HELP}/Tapwell.chm")
  file(COPY_FILE "${HELP}/Tapwell.chm" "${stage}/Tapwell.chm")
  set(helpEntry "  Tapwell.chm          the manual")
elseif(EXISTS "${HELP}/index.html")
  file(COPY "${HELP}/" DESTINATION "${stage}/help"
    FILES_MATCHING PATTERN "*.html" PATTERN "*.css" PATTERN "*.png")
  set(helpEntry "  help                 the manual: open help\\index.html")
else()
  message(FATAL_ERROR "PackageWindows: ${HELP} holds neither Tapwell.chm nor index.html")
endif()
add_text("${README}" "${stage}/README-Windows.txt")
add_text("${DEFAULTS}" "${stage}/DefaultSettings.ini")

# -X: no Unix owners or times beyond the file's own; -r: the help folder.
execute_process(COMMAND "${ZIP}" -q -X -r "${OUTPUT}" .
  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE result)
file(REMOVE_RECURSE "${stage}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "PackageWindows: zip failed (${result})")
endif()
message(STATUS "Packaged ${OUTPUT}")
