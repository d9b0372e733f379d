# Core services of the main program: logic only, no windows.
add_library(folivex_core STATIC)
target_include_directories(folivex_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_core PUBLIC src_common)
# The tests of the core and of the libraries above it make their databases
# with SQLite itself.
target_link_libraries(folivex_core PRIVATE PkgConfig::SQLITE3)

set(CORE_TEST_SOURCES)
set(CORE_TEST_LIBS folivex_core folivex_test_support)

include(${CMAKE_CURRENT_LIST_DIR}/fields.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/config.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/sysmanager.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/automation.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/updateproxy.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/utility.cmake)

get_target_property(_core_sources folivex_core SOURCES)
if(NOT _core_sources)
  target_sources(folivex_core PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
endif()
if(CORE_TEST_SOURCES)
  folivex_add_test(NAME core_tests SOURCES ${CORE_TEST_SOURCES} LIBS ${CORE_TEST_LIBS})
endif()
