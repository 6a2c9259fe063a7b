# The C glue of the Wayland protocols the wlroots backend speaks, made by
# wayland-scanner (Debian: libwayland-bin) at build time from the installed
# descriptions: a client header and the interface tables for each.
enable_language(C)
find_package(PkgConfig REQUIRED)
find_program(TAPWELL_WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(TAPWELL_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT TAPWELL_WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-protocols not found (Debian: wayland-protocols); scripts/install-deps installs it")
endif()
# The outputs' logical places and sizes.
set(TAPWELL_XDG_OUTPUT_XML ${TAPWELL_WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml)
# xdg_popup, which the layer shell's get_popup names.
set(TAPWELL_XDG_SHELL_XML ${TAPWELL_WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
# KWin's fake input, for the KDE Plasma backend (Debian: plasma-wayland-protocols).
find_file(TAPWELL_FAKE_INPUT_XML fake-input.xml
  PATHS /usr/share/plasma-wayland-protocols /usr/local/share/plasma-wayland-protocols NO_DEFAULT_PATH)
if(NOT TAPWELL_FAKE_INPUT_XML)
  message(FATAL_ERROR "fake-input.xml not found (Debian: plasma-wayland-protocols); scripts/install-deps installs it")
endif()

# tapwell_wayland_protocols(TARGET XML...): a static library of the tables,
# whose users include "<name>-client-protocol.h" from the build folder.
function(tapwell_wayland_protocols target)
  set(outDir ${CMAKE_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${outDir})
  set(sources "")
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(OUTPUT ${outDir}/${name}-client-protocol.h
      COMMAND ${TAPWELL_WAYLAND_SCANNER} client-header ${xml} ${outDir}/${name}-client-protocol.h
      DEPENDS ${xml} VERBATIM)
    add_custom_command(OUTPUT ${outDir}/${name}-protocol.c
      COMMAND ${TAPWELL_WAYLAND_SCANNER} private-code ${xml} ${outDir}/${name}-protocol.c
      DEPENDS ${xml} VERBATIM)
    list(APPEND sources ${outDir}/${name}-client-protocol.h ${outDir}/${name}-protocol.c)
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${outDir})
  target_link_libraries(${target} PUBLIC PkgConfig::WAYLANDLIBS)
endfunction()
