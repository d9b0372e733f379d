# The tab "全文和附件": the attachments window and its list.
target_sources(folivex_recordview_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdjunctList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdjunctWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AttachmentCopy.cpp
)

# The tab on a literature page over a fixture database: a program of its
# own, since the browser's scheme is registered once per process.
folivex_add_test(NAME adjunct_gui_tests
  # Ten starts of the record pane: a loaded machine takes longer than the
  # default five minutes.
  TIMEOUT 600
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AdjunctTabTest.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pane/tests/RecordPaneFixture.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_recordview_ui folivex_library_ui FolIO_ui folivex_test_support PkgConfig::SQLITE3 PkgConfig::LIBZIP
  LABELS gui webview)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies adjunct_gui_tests folio_user_template folivex_data)
