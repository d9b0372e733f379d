# The record page's answers to the translation commands (text runs, text
# lists, restored places), read as JSON.
folivex_add_fuzzer(NAME translation_runs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslationRunsFuzz.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/commands/TranslationRuns.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/translation/TranslateText.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/translation/MedicalDictionary.cpp
  LIBS src_common PkgConfig::JSONCPP PkgConfig::ZLIB
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/translation_runs)
target_include_directories(fuzz_translation_runs PRIVATE ${CMAKE_SOURCE_DIR})
