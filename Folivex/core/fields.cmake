# Literature field table, window numbers and clipboard format names.
target_sources(folivex_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LiteratureFieldTable.cpp)
list(APPEND CORE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/LiteratureFieldTableTest.cpp)
