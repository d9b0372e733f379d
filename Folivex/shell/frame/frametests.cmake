# The start-up and the main frame's own tests start the program many times
# over; each set is a program of its own so that none runs for many minutes.
folivex_add_test(NAME shell_start_gui_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/shell/database/tests/OpenDatabaseFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/AppStartTest.cpp
  LIBS ${SHELL_GUI_TEST_LIBS}
  LABELS gui webview
  TIMEOUT 900 SHARDS 3)
folivex_add_test(NAME shell_frame_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/MainFrameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MainFrameCommandsTest.cpp
  LIBS ${SHELL_GUI_TEST_LIBS}
  LABELS gui webview
  TIMEOUT 900)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies shell_start_gui_tests Folivex folio_user_template)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies shell_frame_gui_tests Folivex folio_user_template)

# The subsystems' windows inside the real main frame: a tool opened from the
# ribbon or the tree, the statistics page in the right view, and closing the
# program while the record editor holds a changed record. Programs of their
# own, since the browser's scheme is registered once per process.
pkg_check_modules(FRAMETESTS_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
folivex_add_test(NAME frame_tools_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AnalyzePageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/HandedFileImportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LiteratureTypeDlgTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LocalSearchDlgTest.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_shell_ui folivex_test_support
  LABELS gui webview
  TIMEOUT 600 SHARDS 3)
folivex_add_test(NAME frame_editor_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ProgramCloseEditorTest.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pages/tests/PageTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pane/tests/RecordPaneFixture.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::SQLITE3 PkgConfig::LIBZIP PkgConfig::FRAMETESTS_WEBKIT
  LABELS gui webview)
foreach(_test frame_tools_gui_tests frame_editor_gui_tests)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies ${_test} folio_user_template folivex_data)
endforeach()
# The full-text requests in the main frame, against the fake service.
folivex_add_test(NAME frame_appeal_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AppealPageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/AppealInputTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_shell_ui folivex_services_test_support folivex_test_support PkgConfig::SQLITE3
  LABELS gui webview net
  TIMEOUT 300)
target_link_libraries(frame_appeal_gui_tests PRIVATE PkgConfig::FOLIVEX_TEST_X11)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_appeal_gui_tests folio_user_template folivex_data)

# The journal pages in the running program, against a journal service on
# the loopback, under a window manager.
folivex_add_test(NAME frame_journal_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/JournalTabTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
  LIBS folivex_shell_ui folivex_journal_test_support folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview net)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_journal_gui_tests Folivex)

# The cloud backup in the main frame, against the fake backup service.
folivex_add_test(NAME frame_backup_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/BackupPageTest.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_shell_ui folivex_backup_test_support folivex_test_support PkgConfig::SQLITE3
  LABELS gui webview net
  TIMEOUT 300)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_backup_gui_tests folio_user_template folivex_data)

# The program on a desktop: the windows a start maps (under a window
# manager, with an X listener of its own), the toolkit's message boxes under
# an English locale, failed toolkit checks in the trace log.
folivex_add_test(NAME shell_desktop_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/DesktopStartTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PaneRepaintTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/MapRecorder.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_SOURCE_DIR}/bench/DatabaseGenerator.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview
  TIMEOUT 900)
set_property(TEST shell_desktop_gui_tests APPEND PROPERTY ENVIRONMENT LANG=C.UTF-8)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies shell_desktop_gui_tests Folivex)

# The record update in the main frame, with the update's test search
# plug-ins and the record editor's page.
folivex_add_test(NAME frame_record_update_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/RecordUpdatePageTest.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pages/tests/PageTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pane/tests/RecordPaneFixture.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::SQLITE3 PkgConfig::LIBZIP PkgConfig::FRAMETESTS_WEBKIT
    PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview
  TIMEOUT 300)
target_compile_definitions(frame_record_update_gui_tests PRIVATE
  UPDATE_TEST_PLUGIN_DIR="${FOLIVEX_TEST_OUTPUT_DIRECTORY}/update-plugins")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_record_update_gui_tests
  folio_user_template folivex_data update_test_plugins)

# The program on a database, in a process of its own that the test starts
# and kills after its file dialog read the database's folder and another
# program read the database.
add_executable(folivex_durability_child
  ${CMAKE_CURRENT_LIST_DIR}/tests/DurableDatabaseChild.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/EventWait.cpp)
set_target_properties(folivex_durability_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
target_link_libraries(folivex_durability_child PRIVATE folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11)
folivex_add_test(NAME program_durability_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/DurableDatabaseTest.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS FolIO folivex_test_support PkgConfig::SQLITE3
  LABELS gui)
target_compile_definitions(program_durability_gui_tests PRIVATE
  DURABILITY_CHILD="$<TARGET_FILE:folivex_durability_child>")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies program_durability_gui_tests
  folivex_durability_child folio_user_template folivex_data)
