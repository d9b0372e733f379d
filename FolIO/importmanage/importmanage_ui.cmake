# The import manager's windows in the engine's window library: the filter
# manager, the choice of a record, the choice of a file to import and the
# records of a handed-over text before they are stored.
target_sources(FolIO_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui/FilterManagerDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/ImportConfirmDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/ImportSourceDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/ImportWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/RecordChooserDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/RecordList.cpp
)

if(TARGET importmanage_tests)
  folivex_add_test(NAME importmanage_ui_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/ImportFixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/ImportWindowsTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/../ui/tests/DialogTestSupport.cpp
    LIBS FolIO_ui folivex_test_support
    LABELS gui)
  target_compile_definitions(importmanage_ui_tests PRIVATE
    IMPORTMANAGE_TEST_PLUGIN="$<TARGET_FILE:TestPlugin>"
    IMPORTMANAGE_NO_PLUGINS="$<TARGET_FILE:NoPlugins>")
  add_dependencies(importmanage_ui_tests TestPlugin NoPlugins folio_user_template folivex_data)
endif()
