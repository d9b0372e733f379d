# The record pane under the literature list: the detail tabs, the page frame
# with its two toolbars and the format preview. Their decisions (the record
# change, the format list, the tab rules) are in folivex_recordview.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DetailTabRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteraturePanelRules.cpp
)
target_sources(folivex_recordview_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FormatView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIFrameWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LowRightTabsView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LowRightWnd.cpp
)
# The frame's banner, message boxes and the panel's splitter are the
# toolkit's; the panel's search reads the folder tree's nodes.
target_link_libraries(folivex_recordview_ui PUBLIC folivex_ui_ui)
target_link_libraries(folivex_recordview PUBLIC folivex_library)

# The record pane on a literature page over a fixture database: a program of
# its own, since the browser's scheme is registered once per process.
pkg_check_modules(RECORDPANE_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
folivex_add_test(NAME recordpane_gui_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pages/tests/PageTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RecordPaneFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RecordPaneTest.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_recordview_ui folivex_library_ui FolIO_ui folivex_test_support PkgConfig::SQLITE3 PkgConfig::LIBZIP PkgConfig::RECORDPANE_WEBKIT
  LABELS gui webview
  TIMEOUT 600 SHARDS 2)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies recordpane_gui_tests folio_user_template folivex_data)
list(APPEND RECORDVIEW_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/LiteraturePanelTest.cpp)
