# Opening addresses and files outside the program: one decision and the
# desktop's handlers (GIO, the file manager on the session bus), in the
# shell's logic so every window can use it.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_sources(folivex_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ExternalOpener.cpp)
target_link_libraries(folivex_shell PRIVATE PkgConfig::GIO PkgConfig::SDBUSCPP)
list(APPEND SHELL_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ExternalOpenerTest.cpp)
