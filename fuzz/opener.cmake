# Link and path texts of records: the opener's decision and the attachments
# tab's path rules.
folivex_add_fuzzer(NAME external_open SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExternalOpenFuzz.cpp
  LIBS folivex_shell folivex_recordview SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/external_open)
