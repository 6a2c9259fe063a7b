# Installs a build into a fresh prefix and checks that everything lands where
# the program, the desktop and the help viewer look for it.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> [-DCHM=ON] -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/tapwell bin/tapcheck
  share/applications/tapwell.desktop
  share/icons/hicolor/scalable/apps/tapwell.svg
  share/tapwell/help/index.html share/tapwell/help/tapwell.css
  share/tapwell/DefaultSettings.ini
  share/man/man1/tapwell.1.gz share/man/man1/tapcheck.1.gz
  share/metainfo/io.github.tapwell.Tapwell.metainfo.xml)
if(CHM)
  list(APPEND expected share/tapwell/help/Tapwell.chm)
endif()
foreach(f ${expected})
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()
foreach(f bin/tapwell bin/tapcheck)
  execute_process(COMMAND test -x "${PREFIX}/${f}" RESULT_VARIABLE notExecutable)
  if(notExecutable)
    message(FATAL_ERROR "not executable after install: ${f}")
  endif()
endforeach()

# The desktop entry starts the program by its full path (KWin matches its
# fake input's and screenshots' users by it), asks for those interfaces and
# names the icon.
file(STRINGS "${PREFIX}/share/applications/tapwell.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Icon=tapwell" "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input"
        "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "tapwell.desktop lacks \"${line}\"")
  endif()
endforeach()
# Exec= is the tapwell of this very prefix, not the package's /usr/bin one.
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
list(FILTER entry INCLUDE REGEX "^Exec=")
if(NOT entry STREQUAL "Exec=${prefix}/bin/tapwell")
  message(FATAL_ERROR "tapwell.desktop's Exec= is \"${entry}\", not Exec=${prefix}/bin/tapwell")
endif()

# Every page and picture the installed help refers to is installed with it,
# and the help project's sources are not.
file(GLOB pages "${PREFIX}/share/tapwell/help/*.html")
foreach(page ${pages})
  file(READ "${page}" text)
  string(REGEX MATCHALL "(href|src)=\"[^\"#:]+" links "${text}")
  foreach(link ${links})
    string(REGEX REPLACE "^(href|src)=\"" "" target "${link}")
    if(NOT EXISTS "${PREFIX}/share/tapwell/help/${target}")
      get_filename_component(name "${page}" NAME)
      message(FATAL_ERROR "${name} refers to ${target}, which is not installed")
    endif()
  endforeach()
endforeach()
file(GLOB sources "${PREFIX}/share/tapwell/help/*.hh?")
if(sources)
  message(FATAL_ERROR "help project sources installed: ${sources}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
