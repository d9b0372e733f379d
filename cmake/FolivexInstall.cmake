# cmake --install build [--prefix P]: Folivex as a desktop program.
#   P/lib/folivex     the program folder: programs, libraries, plug-ins and
#                     the shipped data, read-only (each user's files live in
#                     the user's folders; see Platform/UserFolders.h)
#   P/bin/folivex     the program
#   P/share/applications, P/share/icons/hicolor, P/share/dbus-1/services
#                     the desktop entry, the icon and the auto-update
#                     server's bus activation file
#   P/share/folivex/autostart/folivex.desktop
#                     the template of the log-in start entry
# The programs find their libraries beside them ($ORIGIN), so the folder is
# copied as the build made it, less what a run in place wrote into it.
set(FOLIVEX_INSTALL_PROGRAM_FOLDER lib/folivex)
install(DIRECTORY ${FOLIVEX_PROGRAM_FOLDER}/ DESTINATION ${FOLIVEX_INSTALL_PROGRAM_FOLDER} USE_SOURCE_PERMISSIONS
  PATTERN folivex-in-place EXCLUDE
  # The user's files of a run in place; the shipped settings, literature
  # types and citation formats come from the source tree below, as a run in
  # place may have changed the build's copy.
  REGEX "/(DB|Log|DownLoad|CitFormats)$" EXCLUDE
  REGEX "/(Config|userconfig|Template|JournalList|HistoryList|UseHabit|AuCfg)\\.xml$" EXCLUDE
  REGEX "/(Serial|DawnLeaflet)\\.ini$" EXCLUDE
  REGEX "\\.damaged-[0-9-]+$" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/program/Config.xml ${CMAKE_SOURCE_DIR}/data/program/userconfig.xml
  ${CMAKE_SOURCE_DIR}/data/program/Template.xml DESTINATION ${FOLIVEX_INSTALL_PROGRAM_FOLDER})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/program/CitFormats DESTINATION ${FOLIVEX_INSTALL_PROGRAM_FOLDER})
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/folivex.svg DESTINATION share/icons/hicolor/scalable/apps)

# The files that name the installed programs are written with the prefix
# the install is given.
install(CODE "
  set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(FOLIVEX_INSTALL_BIN \"\${CMAKE_INSTALL_PREFIX}/bin\")
  set(FOLIVEX_INSTALL_PROGRAMS \"\${CMAKE_INSTALL_PREFIX}/${FOLIVEX_INSTALL_PROGRAM_FOLDER}\")
  foreach(_pair
      \"folivex.desktop.in;share/applications/folivex.desktop\"
      \"folivex-autostart.desktop.in;share/folivex/autostart/folivex.desktop\"
      \"org.folivex.FolAtUpd.service.in;share/dbus-1/services/org.folivex.FolAtUpd.service\")
    list(GET _pair 0 _in)
    list(GET _pair 1 _out)
    message(STATUS \"Installing: \${_root}/\${_out}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/data/desktop/\${_in}\" \"\${_root}/\${_out}\" @ONLY)
  endforeach()
  file(MAKE_DIRECTORY \"\${_root}/bin\")
  file(CREATE_LINK ../${FOLIVEX_INSTALL_PROGRAM_FOLDER}/Folivex \"\${_root}/bin/folivex\" SYMBOLIC)
")

# The installed program, run by two users from a read-only prefix: installs
# the build (the programs and data must be built) to a temporary prefix.
add_test(NAME installed_program
  COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-display ${CMAKE_SOURCE_DIR}/tests/install/installed-program
          ${CMAKE_BINARY_DIR})
set_tests_properties(installed_program PROPERTIES
  LABELS "gui;dbus"
  TIMEOUT 900
  PROCESSORS ${FOLIVEX_GUI_TEST_PROCESSORS}
  ENVIRONMENT "FOLIVEX_CORPUS=${CMAKE_SOURCE_DIR}/../shared/corpus")
