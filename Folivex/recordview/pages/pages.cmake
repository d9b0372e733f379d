# The "folivex" page scheme without windows.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DisposalRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorDataObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIFrameRecordChange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureDisposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiveObjectTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetDisposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OutputFormatChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordViewUrls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssDisposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveStreamToFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServedFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SnapshotList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SnapshotPack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThumbnailLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UrlText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebDisposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebDisposalBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XsltDisposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XsltExternal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XsltExternalText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XsltFileCache.cpp
)
list(APPEND RECORDVIEW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/DisposalRequestTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FeedDescriptionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LiveObjectTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PageTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PlainFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RssPageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SnapshotTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ThumbnailLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/XsltRenderTest.cpp
)
# The record pages over a real database, the citation formats of the source
# tree and the export plug-ins.
list(APPEND RECORDVIEW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/DetailTabRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LIFrameLogicTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LiteraturePageTest.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/export/tests/ExportTestFixture.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/export/tests/StoredRecords.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
)
list(APPEND RECORDVIEW_TEST_LIBS PkgConfig::SQLITE3)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies recordview_tests folio_user_template)
