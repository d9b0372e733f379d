# The web page capture in the whole program, under a window manager: the
# plug-in settings install the capture library, the feed reader's browser
# offers its entries.
folivex_add_test(NAME web_capture_program_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/WebCaptureProgramTest.cpp
  LIBS folivex_shell_ui folie_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview dbus net
  TIMEOUT 600)
target_compile_definitions(web_capture_program_tests PRIVATE FOLIE_LIBRARY="$<TARGET_FILE:FolIE>")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies web_capture_program_tests
  Folivex FolIE folio_user_template folivex_data)
