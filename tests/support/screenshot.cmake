# Screenshots of one window for the window tests: read from the window's own
# X surface through GDK, with web views' pages taken from WebKit.
# A screen area is read from the X server, windows above included.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(SCREENSHOT_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
target_sources(folivex_test_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WindowScreenshot.cpp)
pkg_check_modules(SCREENSHOT_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(folivex_test_gui PUBLIC PkgConfig::GTK3 PkgConfig::SCREENSHOT_WEBKIT PkgConfig::SCREENSHOT_X11)
