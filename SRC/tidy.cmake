# Element look-ups over pages parsed by libtidy.
pkg_check_modules(TIDY REQUIRED IMPORTED_TARGET tidy)
target_sources(src_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TidyLookup.cpp)
target_link_libraries(src_common PUBLIC PkgConfig::TIDY)
list(APPEND SRC_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TidyLookupTest.cpp)
