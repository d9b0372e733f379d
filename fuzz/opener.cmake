# Link and path texts of records: the opener's decision and the attachments
# tab's path rules (one file of their own, without the pages' library).
folivex_add_fuzzer(NAME external_open
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExternalOpenFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/recordview/attachments/AdjunctRules.cpp
  LIBS folivex_ui SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/external_open)
