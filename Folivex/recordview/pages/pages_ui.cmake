# The scheme's registration with the browser and the pages that need the
# window toolkit: file-type icons from the icon theme, thumbnails.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(PAGES_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
target_sources(folivex_recordview_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GetIconDisposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThumbnailImageDisposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebProtocolFilter.cpp
)
target_link_libraries(folivex_recordview_ui PRIVATE PkgConfig::GTK3 PkgConfig::PAGES_WEBKIT)
list(APPEND RECORDVIEW_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/PageTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PagesInBrowserTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PicturePagesTest.cpp
)
