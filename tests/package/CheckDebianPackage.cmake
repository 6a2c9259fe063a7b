# Builds the Debian package of a build, has lintian, desktop-file-validate and
# appstreamcli judge it, unpacks it into a scratch root and runs the programs
# from there. The root stays for the tests of the installed copy.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DVERSION=<x.y.z>
#         -DAPPSTREAM_ID=<id> -P CheckDebianPackage.cmake

function(run what)
  cmake_parse_arguments(PARSE_ARGV 1 RUN "" "STATUS;OUTPUT" "COMMAND")
  execute_process(COMMAND ${RUN_COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 600)
  if(RUN_OUTPUT)
    set(${RUN_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(root "${WORK}/root")

run("cpack" COMMAND cpack -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${WORK}")
file(GLOB packages "${WORK}/tapwell_*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one tapwell_*.deb in ${WORK}, found: ${packages}")
endif()
set(package "${packages}")
file(SIZE "${package}" size)
message(STATUS "${package}: ${size} bytes")

# The control fields: the version, and dependencies that dpkg-shlibdeps found.
run("dpkg-deb --field" COMMAND dpkg-deb --field "${package}" Package Version Section Depends Description
  OUTPUT control)
message(STATUS "control:\n${control}")
string(REPLACE "." "[.]" versionPattern "${VERSION}")
foreach(pattern "Package: tapwell\n" "Version: ${versionPattern}-[0-9]+\n" "Section: utils\n"
                "Depends: [^\n]*libc6 [(]>= " "Depends: [^\n]*libqt6widgets6 [(]>= "
                "Depends: [^\n]*libxtst6" "Depends: [^\n]*qt6-qpa-plugins" "Wayland")
  if(NOT control MATCHES "${pattern}")
    message(FATAL_ERROR "the control fields lack ${pattern}")
  endif()
endforeach()
# tapwell needs no runtime of the Windows program; the description says so by saying nothing of one.
if(control MATCHES "runtime")
  message(FATAL_ERROR "the description still speaks of a runtime:\n${control}")
endif()

# No errors and no warnings; the package's own override file says which
# tags are expected and why.
run("lintian" COMMAND lintian --fail-on error,warning --display-level ">=warning" --tag-display-limit 0
  "${package}" OUTPUT lintianSaid)
message(STATUS "lintian:\n${lintianSaid}")

run("dpkg -x" COMMAND dpkg-deb -x "${package}" "${root}")
foreach(f usr/bin/tapwell usr/bin/tapcheck
          usr/share/man/man1/tapwell.1.gz usr/share/man/man1/tapcheck.1.gz
          usr/share/doc/tapwell/copyright usr/share/doc/tapwell/changelog.Debian.gz
          usr/share/applications/tapwell.desktop usr/share/icons/hicolor/scalable/apps/tapwell.svg
          usr/share/metainfo/${APPSTREAM_ID}.metainfo.xml usr/share/tapwell/help/index.html
          usr/share/tapwell/DefaultSettings.ini)
  if(NOT EXISTS "${root}/${f}")
    message(FATAL_ERROR "the package lacks ${f}")
  endif()
endforeach()

# Stripped: no symbol table left in the programs.
foreach(program tapwell tapcheck)
  run("readelf" COMMAND readelf --section-headers --wide "${root}/usr/bin/${program}" OUTPUT sections)
  if(sections MATCHES "[.]symtab|[.]debug_info")
    message(FATAL_ERROR "${program} is not stripped")
  endif()
endforeach()

run("desktop-file-validate" COMMAND desktop-file-validate "${root}/usr/share/applications/tapwell.desktop"
  OUTPUT said)
if(NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${said}")
endif()
# KWin gives its fake input to the program Exec= names: the package's own.
file(STRINGS "${root}/usr/share/applications/tapwell.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=/usr/bin/tapwell")
  message(FATAL_ERROR "the package's desktop entry has \"${exec}\", not Exec=/usr/bin/tapwell")
endif()
run("appstreamcli validate" COMMAND appstreamcli validate --no-net --explain
  "${root}/usr/share/metainfo/${APPSTREAM_ID}.metainfo.xml")
# The metainfo names the desktop entry that the package holds.
file(READ "${root}/usr/share/metainfo/${APPSTREAM_ID}.metainfo.xml" metainfo)
foreach(pattern "<id>${APPSTREAM_ID}</id>" "<launchable type=\"desktop-id\">tapwell.desktop</launchable>"
                "<release version=\"${versionPattern}\"" "<screenshot type=\"default\">")
  if(NOT metainfo MATCHES "${pattern}")
    message(FATAL_ERROR "the metainfo lacks ${pattern}")
  endif()
endforeach()

# The manual pages format without a warning.
foreach(page tapwell tapcheck)
  run("man ${page}" COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
    man --warnings -E UTF-8 -l "${root}/usr/share/man/man1/${page}.1.gz" OUTPUT text)
  if(NOT text MATCHES "EXIT STATUS" OR NOT text MATCHES "ENVIRONMENT")
    message(FATAL_ERROR "man ${page} shows no EXIT STATUS or ENVIRONMENT:\n${text}")
  endif()
endforeach()

# The installed programs, with the system's libraries and no display.
run("installed tapwell --version"
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY "${root}/usr/bin/tapwell" --version
  OUTPUT out)
if(NOT out MATCHES "^tapwell ${versionPattern}\n")
  message(FATAL_ERROR "installed tapwell --version said: ${out}")
endif()
run("installed tapcheck --help"
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY "${root}/usr/bin/tapcheck" --help
  OUTPUT out)
if(NOT out MATCHES "^Usage: tapcheck ")
  message(FATAL_ERROR "installed tapcheck --help said: ${out}")
endif()
# The installed tapcheck, run from elsewhere, finds the tapwell installed
# beside it, shows what that one says of the desktop (here: none), and starts
# it (which, with no display, says it needs one). No runtime is looked for and
# nothing is offered for download.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=XDG_CURRENT_DESKTOP
          "${root}/usr/bin/tapcheck"
  WORKING_DIRECTORY "${WORK}" INPUT_FILE /dev/null
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
file(SIZE "${root}/usr/bin/tapwell" tapwellSize)
string(FIND "${out}" "\nProgram folder ${root}/usr/bin\n\nFile (tapwell): Found\n" found)
if(NOT status EQUAL 33 OR found EQUAL -1
   OR NOT out MATCHES "\nSize of tapwell is ${tapwellSize} bytes: Correct\n\nsession: none [(]neither WAYLAND_DISPLAY nor DISPLAY is set[)]\n\ninput: none: Tapwell needs an X11 display[^\n]*\n$"
   OR NOT err MATCHES "Tapwell needs an X11 display"
   OR out MATCHES "MSVBVM60|[Dd]ownload")
  message(FATAL_ERROR "installed tapcheck ended with ${status}:\n${out}\n--- error output:\n${err}")
endif()
