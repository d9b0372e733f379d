# src_ui: the window-bound helpers several deliverables share, the browser
# host CDHTMLCtrl and the page-script helpers. WebKitGTK's own settings
# (script and picture loading) are reached through its native view.
pkg_check_modules(WEBKIT2GTK REQUIRED IMPORTED_TARGET webkit2gtk-4.0)

add_library(src_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DHTMLCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageKeyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebPageOpen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageElements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebViewDrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebDownloads.cpp
)
target_include_directories(src_ui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(src_ui PUBLIC src_common Folivex::wxgui PRIVATE PkgConfig::WEBKIT2GTK PkgConfig::JSONCPP)
# The view policy, the tokens and the feed description sanitiser are plain
# code the page handlers use too.
target_sources(src_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BridgeMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeedDescriptionSanitizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RandomToken.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebPagePolicy.cpp
)
# The bridge's messages are JSON.
target_link_libraries(src_common PRIVATE PkgConfig::JSONCPP)

# The web views' requests and the system's proxy: a program of its own, as
# WebKit's network process takes the environment of the first view's start.
folivex_add_test(NAME webview_proxy_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WebViewProxyTest.cpp
  LIBS src_ui folivex_test_support PkgConfig::WEBKIT2GTK
  LABELS gui webview net)

# How the views draw (the environment the program chooses at its start, as
# the test program's start chooses it) and wait for a page's answer.
folivex_add_test(NAME webview_drawing_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WebViewDrawingTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/PageScriptTest.cpp
  LIBS src_ui folivex_test_support PkgConfig::WEBKIT2GTK
  LABELS gui webview)

# What a page's download does: a program of its own, as the browser's
# downloads belong to the one web context of the process.
folivex_add_test(NAME webview_download_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WebDownloadsTest.cpp
  LIBS src_ui folivex_test_support PkgConfig::WEBKIT2GTK
  LABELS gui webview net)
