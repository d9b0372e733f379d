# The medical dictionary reader and the dictionary translation of record text.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MedicalDictionary.cpp
)
target_link_libraries(folivex_recordview PRIVATE PkgConfig::ZLIB)

list(APPEND RECORDVIEW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/MedicalDictionaryTest.cpp
)
list(APPEND RECORDVIEW_TEST_LIBS PkgConfig::ZLIB)
# The tests make their dictionary files with the generator.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/tests/MedicalDictionaryTest.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "FOLIVEX_MAKE_DICTIONARY=\"$<TARGET_FILE:MakeDictionary>\"")
