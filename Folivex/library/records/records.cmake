# The literature record set: rows, their fields, the list queries and show
# requests, the record block, and the loader with its changes of records.
target_sources(folivex_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BatchCompleter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListCommandStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListEditRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureSortRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListShowRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordArena.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordFields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordSetUpdates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RowMarks.cpp
)

list(APPEND LIBRARY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordArenaTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordFieldsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ListCommandStatesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ListEditRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordBlockTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordSetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordSetUpdatesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/NarrowRowsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ShowRequestTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordSetFixture.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
)
list(APPEND LIBRARY_TEST_LIBS PkgConfig::SQLITE3)
# The tests make their databases from the build's template.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies library_tests folio_user_template folivex_data
  folivex_sysdata)
