# The INI reader of the service address file and the service addresses.
set(FOLIVEX_SERVICE_BASE "http://127.0.0.1" CACHE STRING
    "Base of the built-in service addresses used when folivexcfg.ini names none")
target_sources(src_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceAddress.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ServiceAddress.cpp PROPERTIES
  COMPILE_DEFINITIONS "FOLIVEX_SERVICE_BASE=\"${FOLIVEX_SERVICE_BASE}\"")
list(APPEND SRC_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/IniFileTest.cpp)
