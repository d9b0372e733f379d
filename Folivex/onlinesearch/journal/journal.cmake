# The journal pages (期刊抢先读): folivex_journal holds the window-free parts,
# folivex_journal_ui the tree, the article page and the bookmark dialog.
set(_journal ${CMAKE_CURRENT_LIST_DIR})

add_library(folivex_journal STATIC
  ${_journal}/ArticleListPage.cpp
  ${_journal}/JournalBookmarks.cpp
  ${_journal}/JournalList.cpp
  ${_journal}/JournalService.cpp
  ${_journal}/RalRewrite.cpp)
target_include_directories(folivex_journal PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_journal PUBLIC folivex_recordview src_common)

# The article page's script lies beside its sheet in the program folder.
add_custom_command(OUTPUT ${FOLIVEX_PROGRAM_FOLDER}/Xslt/JournalList.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/Folivex/Xslt/JournalList.js
          ${FOLIVEX_PROGRAM_FOLDER}/Xslt/JournalList.js
  DEPENDS ${CMAKE_SOURCE_DIR}/Folivex/Xslt/JournalList.js)
add_custom_target(folivex_journal_script ALL DEPENDS ${FOLIVEX_PROGRAM_FOLDER}/Xslt/JournalList.js)
add_dependencies(folivex_journal folivex_journal_script)

add_library(folivex_journal_test_support STATIC ${_journal}/../tests/FakeJournalService.cpp)
target_link_libraries(folivex_journal_test_support PUBLIC folivex_test_support)

folivex_add_test(NAME journal_tests
  SOURCES ${_journal}/tests/JournalLogicTest.cpp ${_journal}/tests/JournalServiceTest.cpp
  LIBS folivex_journal folivex_journal_test_support
  LABELS net)

add_library(folivex_journal_ui STATIC
  ${_journal}/JourFirstDlg.cpp
  ${_journal}/JournalFirstFolderView.cpp
  ${_journal}/JournalImages.cpp
  ${_journal}/JournalSetDlg.cpp
  ${_journal}/PageFunctions.cpp)
target_link_libraries(folivex_journal_ui PUBLIC folivex_journal folivex_ui_ui folivex_core src_ui
  platform_ui Folivex::wxgui)

pkg_check_modules(JOURNAL_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
folivex_add_test(NAME journal_gui_tests
  SOURCES
    ${_journal}/tests/JournalPagesGuiTest.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_journal_ui folivex_library_ui folivex_recordview_ui FolIO_ui folivex_journal_test_support folivex_test_support
    PkgConfig::SQLITE3 PkgConfig::JOURNAL_WEBKIT
  LABELS gui webview net
  TIMEOUT 600)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies journal_gui_tests folio_user_template folivex_data)
