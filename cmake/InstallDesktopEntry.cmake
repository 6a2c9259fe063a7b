# Run at install time (install(CODE) sets TAPWELL_DESKTOP_IN, TAPWELL_BINDIR,
# TAPWELL_APPLICATIONS_DIR and TAPWELL_SCRATCH): writes the desktop entry
# with Exec= naming the tapwell of the prefix being installed into, which
# CMAKE_INSTALL_PREFIX is by now (cmake --install --prefix and the package's
# /usr included), and installs it. KWin gives its fake input only to the
# program an entry names by its full path.
if(IS_ABSOLUTE "${TAPWELL_BINDIR}")
  set(TAPWELL_EXEC "${TAPWELL_BINDIR}/tapwell")
else()
  set(TAPWELL_EXEC "${CMAKE_INSTALL_PREFIX}/${TAPWELL_BINDIR}/tapwell")
endif()
# One scratch folder per destination: installs into several at once do not
# meet (the package's staging and a scratch prefix in the tests).
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(written "${TAPWELL_SCRATCH}/${destination}/tapwell.desktop")
configure_file("${TAPWELL_DESKTOP_IN}" "${written}" @ONLY)
set(applications "${TAPWELL_APPLICATIONS_DIR}")
if(NOT IS_ABSOLUTE "${applications}")
  set(applications "${CMAKE_INSTALL_PREFIX}/${applications}")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${written}")
