# A literature-type exchange file from another installation, and the
# defaults file a built-in type is restored from.
folivex_add_fuzzer(NAME type_exchange
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TypeExchangeFuzz.cpp
  LIBS folivex_tools
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/types.dict
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/types)
