# Checks the Windows zip (cmake/PackageWindows.cmake): what it holds for each
# kind of input, that the files inside are the files given, and the zip made
# from this build's own programs and help.
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DBUILD_ARGS=<a|b|...>
#         -DHAS_PROGRAM=0|1 -P CheckWindowsPackage.cmake
cmake_minimum_required(VERSION 3.25)
set(packager "${SOURCE}/cmake/PackageWindows.cmake")
set(readme "${SOURCE}/docs/install/README-Windows.txt")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(fail message)
  message(FATAL_ERROR "CheckWindowsPackage: ${message}")
endfunction()

# The zip's file names (folders left out), sorted.
function(list_zip zip out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${zip}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    fail("cannot list ${zip}")
  endif()
  string(REPLACE "\n" ";" listing "${listing}")
  set(names "")
  foreach(name ${listing})
    if(NOT name MATCHES "/$" AND NOT name STREQUAL "")
      list(APPEND names "${name}")
    endif()
  endforeach()
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(package zip)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DOUTPUT=${zip} ${ARGN} -P "${packager}"
    RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    fail("packaging ${zip} failed")
  endif()
endfunction()

function(expect_names zip)
  set(expected ${ARGN})
  list(SORT expected)
  list_zip("${zip}" names)
  if(NOT names STREQUAL expected)
    fail("${zip} holds\n  ${names}\nexpected\n  ${expected}")
  endif()
endfunction()

# Unpacks the zip and compares each named file with what was given.
function(expect_contents zip)
  set(out "${zip}.unpacked")
  file(REMOVE_RECURSE "${out}")
  file(MAKE_DIRECTORY "${out}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}" WORKING_DIRECTORY "${out}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    fail("cannot unpack ${zip}")
  endif()
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs inside given)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${out}/${inside}" "${given}" RESULT_VARIABLE differ)
    if(differ)
      fail("${inside} in ${zip} is not ${given}")
    endif()
  endwhile()
endfunction()

# Fixed inputs: a program, a checker, and two help folders, one compiled.
set(in "${WORK}/in")
file(WRITE "${in}/Prog.exe" "MZ the program")
file(WRITE "${in}/check.exe" "MZ the checker")
file(WRITE "${in}/chm/Tapwell.chm" "ITSF compiled")
file(WRITE "${in}/chm/index.html" "<html>page</html>")
file(WRITE "${in}/html/index.html" "<html>index</html>")
file(WRITE "${in}/html/tapwell.css" "body {}")
file(WRITE "${in}/html/images/step.png" "PNG")
file(WRITE "${in}/html/Tapwell.hhp" "[OPTIONS]")

# With the program and the compiled help: the manual beside the programs, no HTML.
package("${WORK}/full.zip" -DPROGRAM=${in}/Prog.exe -DTAPCHECK=${in}/check.exe -DHELP=${in}/chm -DREADME=${readme})
expect_names("${WORK}/full.zip" Tapwell.exe tapcheck.exe Tapwell.chm README-Windows.txt)
expect_contents("${WORK}/full.zip" Tapwell.exe "${in}/Prog.exe" tapcheck.exe "${in}/check.exe"
  Tapwell.chm "${in}/chm/Tapwell.chm" README-Windows.txt "${readme}")

# No program, no compiled help: the HTML help (pages, style, pictures; not the
# compiler's project files) in its folder.
package("${WORK}/html.zip" -DTAPCHECK=${in}/check.exe -DHELP=${in}/html -DREADME=${readme})
expect_names("${WORK}/html.zip" tapcheck.exe README-Windows.txt help/index.html help/tapwell.css help/images/step.png)
expect_contents("${WORK}/html.zip" help/index.html "${in}/html/index.html"
  help/images/step.png "${in}/html/images/step.png")

# A packaging that cannot find its inputs fails rather than making a short zip.
execute_process(COMMAND "${CMAKE_COMMAND}" -DOUTPUT=${WORK}/bad.zip -DTAPCHECK=${in}/missing.exe -DHELP=${in}/html
  -DREADME=${readme} -P "${packager}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0 OR EXISTS "${WORK}/bad.zip")
  fail("a missing tapcheck.exe was packaged without complaint")
endif()

# This build's own files.
string(REPLACE "|" ";" buildArgs "${BUILD_ARGS}")
package("${WORK}/build.zip" ${buildArgs})
list_zip("${WORK}/build.zip" names)
set(required tapcheck.exe README-Windows.txt)
if(HAS_PROGRAM)
  list(APPEND required Tapwell.exe)
elseif("Tapwell.exe" IN_LIST names)
  fail("Tapwell.exe packaged though no program was built")
endif()
foreach(name ${required})
  if(NOT name IN_LIST names)
    fail("the build's zip lacks ${name}: ${names}")
  endif()
endforeach()
if(NOT "Tapwell.chm" IN_LIST names AND NOT "help/index.html" IN_LIST names)
  fail("the build's zip holds no help: ${names}")
endif()
message(STATUS "CheckWindowsPackage: ${names}")
