# The main program with the auto-update server program in a process of its
# own, under a window manager and on a bus of the test's own.
folivex_add_test(NAME update_server_program_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateServerProgramTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview dbus)
add_dependencies(update_server_program_tests FolAtUpd TestPlugin folivex_data)
target_compile_definitions(update_server_program_tests PRIVATE
  FOLATUPD_PROGRAM="$<TARGET_FILE:FolAtUpd>" FOLATUPD_TEST_PLUGIN="$<TARGET_FILE:TestPlugin>")

# The search tree's auto-update tasks in the main program with the server
# program, under a window manager and on a bus of the test's own.
folivex_add_test(NAME auto_update_tasks_program_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/AutoUpdateTasksProgramTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview dbus)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies auto_update_tasks_program_tests
  Folivex FolAtUpd OnlineSearchCnki folio_user_template folivex_data)
target_compile_definitions(auto_update_tasks_program_tests PRIVATE
  FOLATUPD_PROGRAM="$<TARGET_FILE:FolAtUpd>" ONLINE_SEARCH_CNKI="$<TARGET_FILE:OnlineSearchCnki>"
  FOLIO_UI_FOLDER="$<TARGET_FILE_DIR:FolIO_ui>")
