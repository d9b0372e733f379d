# The local search's XML read back from outside: strategy conditions stored
# in a database, history records and "HistoryList.xml".
folivex_add_fuzzer(NAME local_search_xml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocalSearchXmlFuzz.cpp
  LIBS folivex_tools
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/local_search.dict
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/local_search)
