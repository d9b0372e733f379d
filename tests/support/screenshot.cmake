# Screenshots of one window for the window tests: read from the window's own
# X surface through GDK.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_sources(folivex_test_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WindowScreenshot.cpp)
target_link_libraries(folivex_test_gui PUBLIC PkgConfig::GTK3)
