# The automation object that other processes call (FvManager, on the session
# bus) and the export provider that the data engine calls back.
include(SdbusXml2Cpp)
target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FvManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FvManagerServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordsetProvider.cpp
)
folivex_dbus_interface(folivex_core ${CMAKE_CURRENT_LIST_DIR}/FvManager.xml Folivex/core/FvManager)

list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FvManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordsetProviderTest.cpp
)

# Calls from other processes over a bus of the test's own.
folivex_add_test(NAME automation_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/FvManagerBusTest.cpp
  LIBS folivex_core folivex_test_support
  LABELS dbus)
add_dependencies(automation_tests folivex_data)
