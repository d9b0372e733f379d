# A private session bus for tests of local servers and their clients.
target_sources(folivex_test_support PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PrivateBus.cpp)
target_link_libraries(folivex_test_support PUBLIC PkgConfig::SDBUSCPP)
