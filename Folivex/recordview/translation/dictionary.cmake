# The medical dictionary reader, the dictionary translation of record text
# and the web translation.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MedicalDictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TranslateText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebTranslation.cpp
)
target_link_libraries(folivex_recordview PRIVATE PkgConfig::ZLIB)

set(_dictionary_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/MedicalDictionaryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TranslateTextTest.cpp
)
list(APPEND RECORDVIEW_TEST_SOURCES ${_dictionary_tests} ${CMAKE_CURRENT_LIST_DIR}/tests/WebTranslationTest.cpp)
list(APPEND RECORDVIEW_TEST_LIBS PkgConfig::ZLIB)
# The tests make their dictionary files with the generator.
set_property(SOURCE ${_dictionary_tests} APPEND PROPERTY
  COMPILE_DEFINITIONS "FOLIVEX_MAKE_DICTIONARY=\"$<TARGET_FILE:MakeDictionary>\"")
