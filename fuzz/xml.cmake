# The XML readers: the safe libxml2 parse, the TinyXML document layer and the
# DOM wrappers.
folivex_add_fuzzer(NAME xml_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlTextFuzz.cpp LIBS src_common
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/xml.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/xml ${CMAKE_SOURCE_DIR}/../shared/corpus/feeds)
folivex_add_fuzzer(NAME xml_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlDocumentFuzz.cpp LIBS src_common
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/xml.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/xml)
folivex_add_fuzzer(NAME dom SOURCES ${CMAKE_CURRENT_LIST_DIR}/DomFuzz.cpp LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/xml)
# A user's settings file merged with a later version's defaults.
folivex_add_fuzzer(NAME settings_merge SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsMergeFuzz.cpp LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/settings_merge)
