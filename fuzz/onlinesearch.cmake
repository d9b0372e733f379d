# The stored order of the Chinese databases for the record update.
folivex_add_fuzzer(NAME searchorder SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchPluginOrderFuzz.cpp
  LIBS folivex_onlinesearch SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/searchorder)
