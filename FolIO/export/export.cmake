# The export of records: ExportManage, its plug-ins (concise and detailed
# reference lists, RIS, RAL) and the RIS writer.
target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CitationExportPlugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportManage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportPlugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RalExportPlugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordSnapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RisExportPlugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RisWriter.cpp
)

folivex_add_test(NAME export_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ExportManageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ExportPluginTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ExportTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RalExportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RisWriterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StoredRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/UserTableFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/SqlFixtures.cpp
  LIBS FolIO folivex_test_support PkgConfig::SQLITE3)
# The tests make their databases from the build's template.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies export_tests folio_user_template)
