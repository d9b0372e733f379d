# The stored order of the Chinese databases for the record update.
folivex_add_fuzzer(NAME searchorder SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchPluginOrderFuzz.cpp
  LIBS folivex_onlinesearch SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/searchorder)

# The record lists of auto-update runs the history list follows.
folivex_add_fuzzer(NAME history_links SOURCES ${CMAKE_CURRENT_LIST_DIR}/HistoryLinksFuzz.cpp
  LIBS folivex_onlinesearch SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/history_links)

# The browser search's Web of Science import: the posted form it takes over
# and the export form in the site's first reply.
folivex_add_fuzzer(NAME posted_form SOURCES ${CMAKE_CURRENT_LIST_DIR}/PostedFormFuzz.cpp
  LIBS folivex_onlinesearch SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/posted_form)
folivex_add_fuzzer(NAME pers_container SOURCES ${CMAKE_CURRENT_LIST_DIR}/PersContainerFuzz.cpp
  LIBS folivex_onlinesearch SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/pers_container)

# The addresses the browser search's pages send, judged before the browser
# may go there (Web of Science's export start and host in any spelling).
folivex_add_fuzzer(NAME export_address SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportAddressFuzz.cpp
  LIBS folivex_onlinesearch SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/export_address)
