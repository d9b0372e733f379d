# The import filters: readers that turn RIS, tagged text, RAL exchange
# files, the periodical plug-in's export text and dropped documents into
# records, and the RAL writer that the export shares with the RAL reader.
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)

target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ImportRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PartJoiner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypeMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RisTags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RisReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaggedTextReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PeriodicalTextReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RalFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentReader.cpp
)
target_link_libraries(FolIO PRIVATE PkgConfig::POPPLER_CPP)

folivex_add_test(NAME import_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/RisReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TaggedTextReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RalFormatTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PeriodicalTextReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DocumentReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ImportReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ImportFuzzTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PartJoinerTest.cpp
  LIBS FolIO folivex_test_support)
