# The main program with the auto-update server program in a process of its
# own, under a window manager and on a bus of the test's own.
folivex_add_test(NAME update_server_program_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateServerProgramTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui dbus)
add_dependencies(update_server_program_tests FolAtUpd TestPlugin folivex_data)
target_compile_definitions(update_server_program_tests PRIVATE
  FOLATUPD_PROGRAM="$<TARGET_FILE:FolAtUpd>" FOLATUPD_TEST_PLUGIN="$<TARGET_FILE:TestPlugin>")
