# The record editor's commands meet the windows: the insert-link dialog and
# the host that gives the commands the view, the toolbar and the dialogs.
target_sources(folivex_recordview_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorCommandsHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InsertLinkDlg.cpp
)

# "汉化" and "英中翻译" in a real browser against a loopback service; the
# insert-link dialog.
pkg_check_modules(EDITORCMDS_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
folivex_add_test(NAME editorcmds_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/InsertLinkDlgTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TranslatePageTest.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_recordview_ui folivex_test_support PkgConfig::SQLITE3 PkgConfig::JSONCPP PkgConfig::EDITORCMDS_WEBKIT
  LABELS gui net)
target_compile_definitions(editorcmds_gui_tests PRIVATE "FOLIVEX_MAKE_DICTIONARY=\"$<TARGET_FILE:MakeDictionary>\"")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies editorcmds_gui_tests folio_user_template MakeDictionary)
