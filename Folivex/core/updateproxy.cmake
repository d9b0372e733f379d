# The auto-update server as the main program reaches it: a proxy over the
# session bus, registered as the class the system manager creates.
target_sources(folivex_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/UpdateManagerProxy.cpp)
target_link_libraries(folivex_core PUBLIC folatupd_bus)

# Round trips against the real server, in-process on a bus of the test's own;
# the toolkit runs so that events reach the user-interface thread.
folivex_add_test(NAME update_proxy_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateManagerProxyTest.cpp
    ${CMAKE_SOURCE_DIR}/FolAtUpd/tests/UpdateTestSupport.cpp
  LIBS folivex_core folatupd_bus FolIO folivex_test_support
  LABELS dbus gui)
cmake_language(DEFER CALL add_dependencies update_proxy_tests folivex_data TestPlugin)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/UpdateManagerProxyTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "FOLATUPD_TEST_PLUGIN=\"$<TARGET_FILE:TestPlugin>\"")
