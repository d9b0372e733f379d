# The citation formats: CitManager, the format definitions of the program
# folder's "CitFormats" folder and the references they make of records.
target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AuthorList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitationClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitationOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitationRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitationStyle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitFormats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemplateCaptions.cpp
)

folivex_add_test(NAME citation_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AuthorListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CitationStyleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CitationFormatTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CitManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../export/tests/StoredRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/UserTableFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/SqlFixtures.cpp
  LIBS FolIO folivex_test_support PkgConfig::SQLITE3)
# The tests make their databases from the build's template.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies citation_tests folio_user_template)
