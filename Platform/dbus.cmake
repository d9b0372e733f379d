# The session-bus connection under the program's local servers and clients.
include(SdbusXml2Cpp)
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DBusConnection.cpp ${CMAKE_CURRENT_LIST_DIR}/DBusError.cpp)
target_link_libraries(platform PUBLIC PkgConfig::SDBUSCPP)

# A server in a process of its own for the two-process test.
add_executable(platform_dbus_server ${CMAKE_CURRENT_LIST_DIR}/tests/dbus/EchoServer.cpp)
set_target_properties(platform_dbus_server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
target_link_libraries(platform_dbus_server PRIVATE platform)
folivex_dbus_interface(platform_dbus_server tests/dbus/Echo.xml Platform/tests/dbus/Echo)

folivex_add_test(NAME platform_dbus_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/dbus/DBusConnectionTest.cpp
  LIBS platform
  LABELS dbus)
folivex_dbus_interface(platform_dbus_tests tests/dbus/Echo.xml Platform/tests/dbus/Echo)
target_compile_definitions(platform_dbus_tests PRIVATE FOLIVEX_DBUS_SERVER="$<TARGET_FILE:platform_dbus_server>")
add_dependencies(platform_dbus_tests platform_dbus_server)
