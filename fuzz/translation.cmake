# The translation service's answers: the libtidy look-up by id and the cutting
# of the translation into parts and sentences.
folivex_add_fuzzer(NAME translation_answer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslationAnswerFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/recordview/translation/WebTranslation.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/commands/TranslationRuns.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/translation/TranslateText.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/translation/MedicalDictionary.cpp
  LIBS src_common PkgConfig::JSONCPP PkgConfig::ZLIB
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/translation)
