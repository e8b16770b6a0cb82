# `cmake --install` lays out the programs, the pictures, the example config, the service unit and its
# user, and the licences of the fonts the app draws with, in the GNU standard places.

set(TARROWIND_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarrowind)

install(TARGETS tarrowind tarrowind-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/images/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarrowind/images
  PATTERN ".stamp" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/tarrowind-server.conf.example
  DESTINATION ${TARROWIND_DOC_DIR}/examples RENAME tarrowind-server.conf)

set(TARROWIND_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING "Where the service unit goes (relative to the prefix, or absolute)")
set(TARROWIND_SYSUSERS_DIR lib/sysusers.d CACHE STRING "Where the service user's sysusers.d entry goes (relative to the prefix, or absolute)")
install(FILES ${CMAKE_SOURCE_DIR}/cmake/tarrowind.sysusers.conf DESTINATION ${TARROWIND_SYSUSERS_DIR} RENAME tarrowind.conf)
# The unit names the program where this install puts it, so it is written at install time.
install(CODE "
  set(TARROWIND_INSTALLED_SERVER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarrowind-server\")
  if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
    set(TARROWIND_INSTALLED_SERVER \"${CMAKE_INSTALL_BINDIR}/tarrowind-server\")
  endif()
  set(unit_dir \"${TARROWIND_SYSTEMD_UNIT_DIR}\")
  if(NOT IS_ABSOLUTE \"\${unit_dir}\")
    set(unit_dir \"\${CMAKE_INSTALL_PREFIX}/\${unit_dir}\")
  endif()
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/tarrowind-server.service.in\" \"\$ENV{DESTDIR}\${unit_dir}/tarrowind-server.service\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${unit_dir}/tarrowind-server.service\")
")

# The licence of each Debian font package that ./dev installs, as the system holds it.
file(STRINGS ${CMAKE_SOURCE_DIR}/dev dev_lines REGEX "fonts-")
set(font_packages)
foreach(line ${dev_lines})
  string(REGEX MATCHALL "fonts-[a-z0-9.+-]+" found "${line}")
  list(APPEND font_packages ${found})
endforeach()
list(REMOVE_DUPLICATES font_packages)
foreach(package ${font_packages})
  set(licence /usr/share/doc/${package}/copyright)
  if(EXISTS ${licence})
    install(FILES ${licence} DESTINATION ${TARROWIND_DOC_DIR}/fonts/${package})
  else()
    message(WARNING "No licence text for the font package ${package} (${licence}); it is not installed")
  endif()
endforeach()
