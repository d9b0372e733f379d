# The object model of a literature database: UserTable and its folders,
# records, notes, attachments, class labels, rows and collections.
target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Appeal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AttachmentStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutoUpdateRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassLabels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Collections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIAdjunct.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LINote.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LISpecialFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureFields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordFiling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateHistoryRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserTable.cpp
)
list(APPEND FOLIO_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ClassLabelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CollectionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FolderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordAttachmentStoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordFilingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordIdListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UserTableFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UserTableTest.cpp
)
