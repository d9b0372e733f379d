# The feed page: folivex_feedviews holds the window-free rules (labels, day
# groups, command enabling, ticks); folivex_feedviews_ui the tree, the item
# list, the item view, the page's frame and splitter and the dialogs.
add_library(folivex_feedviews STATIC ${CMAKE_CURRENT_LIST_DIR}/FeedViewRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeedTreeCommandRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OutlineRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssMainWndLayout.cpp)
target_include_directories(folivex_feedviews PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_feedviews PUBLIC src_common platform)

folivex_add_test(NAME feedviews_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/FeedViewRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/OutlineRowsTest.cpp
  LIBS folivex_feedviews rss_engine folivex_test_support)

add_library(folivex_feedviews_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DialogPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportRssDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewChannelDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssChannelAttribDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssEventSink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssFolderCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssFolderView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssFrameWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssMainWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssOpmlExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RssView.cpp)
# The windows use the toolkit's message boxes, splitter and container view;
# item pages are addressed as the record view's page handler serves them.
target_link_libraries(folivex_feedviews_ui PUBLIC folivex_feedviews folivex_recordview folivex_ui_ui
  platform_ui Folivex::wxgui)
pkg_check_modules(FEEDVIEWS_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)

folivex_add_test(NAME feedviews_gui_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/FeedPageTest.cpp
  LIBS folivex_feedviews_ui folivex_recordview_ui FolIO_ui rss_engine FolIO folivex_test_support
  LABELS gui webview net)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies feedviews_gui_tests folivex_data)


# The capture entries of the item view's context menu, reached by a right
# click, with the capture library registered and removed.
folivex_add_test(NAME feedviews_capture_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CaptureMenuTest.cpp
  LIBS folivex_feedviews_ui folie_ui src_ui FolIO_ui FolIO folivex_test_support PkgConfig::FEEDVIEWS_WEBKIT
  LABELS gui webview dbus net)
target_compile_definitions(feedviews_capture_tests PRIVATE FOLIE_LIBRARY="$<TARGET_FILE:FolIE>")
add_dependencies(feedviews_capture_tests FolIE folivex_data folio_user_template)
