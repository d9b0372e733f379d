# The INI reader and writer of the settings files.
folivex_add_fuzzer(NAME ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniFuzz.cpp LIBS platform
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/ini.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/ini)
