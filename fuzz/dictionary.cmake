# The medical dictionary reader over garbled dictionary files; the seeds are
# small files made by tools/MakeDictionary. The reader is compiled in on its
# own, as it needs nothing of the record-view library but the text codec.
folivex_add_fuzzer(NAME dictionary
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MedicalDictionaryFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/recordview/translation/MedicalDictionary.cpp
  LIBS platform PkgConfig::ZLIB
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/dictionary)
if(TARGET fuzz_dictionary)
  target_include_directories(fuzz_dictionary PRIVATE ${CMAKE_SOURCE_DIR})
endif()
