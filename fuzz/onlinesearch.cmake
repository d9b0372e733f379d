# The stored order of the Chinese databases for the record update.
folivex_add_fuzzer(NAME searchorder SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchPluginOrderFuzz.cpp
  LIBS folivex_onlinesearch SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/searchorder)

# The record lists of auto-update runs the history list follows.
folivex_add_fuzzer(NAME history_links SOURCES ${CMAKE_CURRENT_LIST_DIR}/HistoryLinksFuzz.cpp
  LIBS folivex_onlinesearch SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/history_links)
