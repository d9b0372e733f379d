# The note editor's windows: the text control, the note pane (window 24),
# the note dialog (window 36) and its link dialog.
find_library(FOLIVEX_WX_RICHTEXT NAMES wx_gtk3u_richtext-3.2 REQUIRED)
target_sources(folivex_recordview_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NoteDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteEditorLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteInsertLinkDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichEditCtrlEx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichTextNote.cpp
)
target_link_libraries(folivex_recordview_ui PUBLIC ${FOLIVEX_WX_RICHTEXT})

# A note written, formatted, saved and opened again over a fixture database;
# a program of its own so that its windows have a display to themselves.
folivex_add_test(NAME notes_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/NoteWndTest.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
  LIBS folivex_recordview_ui FolIO_ui folivex_test_support PkgConfig::SQLITE3
  LABELS gui)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies notes_gui_tests folio_user_template)
