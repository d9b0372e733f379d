# The record editor's commands meet the windows: the insert-link dialog and
# the host that gives the commands the view, the toolbar and the dialogs.
target_sources(folivex_recordview_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorCommandsHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InsertLinkDlg.cpp
)

# "汉化" and "英中翻译" on the record editor's real page with the shipped
# dictionary and a loopback service (a program of its own: the browser's
# scheme is registered once per process); the insert-link dialog.
pkg_check_modules(EDITORCMDS_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
folivex_add_test(NAME editorcmds_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/InsertLinkDlgTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TranslatePageTest.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pane/tests/RecordPaneFixture.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_recordview_ui folivex_library_ui FolIO_ui folivex_test_support PkgConfig::SQLITE3 PkgConfig::JSONCPP
       PkgConfig::EDITORCMDS_WEBKIT
  LABELS gui webview net)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies editorcmds_gui_tests folio_user_template
  folivex_data folivex_dictionary)

# The page's insertions through the menus and dialogs, on the real editor
# page of a literature page, saved with Ctrl+S.
target_sources(recordpane_gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests/EditorInsertPageTest.cpp)
