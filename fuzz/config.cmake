# "Config.xml" through the configuration object.
folivex_add_fuzzer(NAME config SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigFuzz.cpp LIBS folivex_core
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/config.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/config ${CMAKE_SOURCE_DIR}/Folivex/core/tests/data)
