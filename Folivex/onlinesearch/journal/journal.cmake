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
