# Puts the Windows programs and the help into one zip file.
#   cmake -DOUTPUT=<zip> -DTAPCHECK=<tapcheck.exe> -DHELP=<help folder>
#         -DREADME=<README-Windows.txt> [-DPROGRAM=<Tapwell.exe>] -P PackageWindows.cmake
# The zip holds Tapwell.exe (when given), tapcheck.exe and README-Windows.txt
# side by side, with Tapwell.chm beside them when the help folder has it, and
# otherwise the HTML help in a "help" folder: the two places the program
# looks for its help.
cmake_minimum_required(VERSION 3.25)
foreach(required OUTPUT TAPCHECK HELP README)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "PackageWindows: ${required} is not given")
  endif()
endforeach()
foreach(file ${TAPCHECK} ${README} ${PROGRAM})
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
if(PROGRAM)
  file(COPY_FILE "${PROGRAM}" "${stage}/Tapwell.exe")
endif()
file(COPY_FILE "${TAPCHECK}" "${stage}/tapcheck.exe")
file(COPY_FILE "${README}" "${stage}/README-Windows.txt")
if(EXISTS "${HELP}/Tapwell.chm")
  file(COPY_FILE "${HELP}/Tapwell.chm" "${stage}/Tapwell.chm")
elseif(EXISTS "${HELP}/index.html")
  file(COPY "${HELP}/" DESTINATION "${stage}/help"
    FILES_MATCHING PATTERN "*.html" PATTERN "*.css" PATTERN "*.png")
else()
  message(FATAL_ERROR "PackageWindows: ${HELP} holds neither Tapwell.chm nor index.html")
endif()

# -X: no Unix owners or times beyond the file's own; -r: the help folder.
execute_process(COMMAND "${ZIP}" -q -X -r "${OUTPUT}" .
  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE result)
file(REMOVE_RECURSE "${stage}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "PackageWindows: zip failed (${result})")
endif()
message(STATUS "Packaged ${OUTPUT}")
