# "AuCfg.xml" belongs to the auto-update server; the settings pages read it
# to mark an update due.
folivex_add_fuzzer(NAME aucfg
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AuCfgFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/core/AuCfgFile.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/aucfg)
