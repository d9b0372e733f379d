# The online-search page: the plug-in pages with their result tabs, the tab
# views and the search tree. The window-free rules go into the subsystem's
# logic library, the windows into its _ui library.
set(_search ${CMAKE_CURRENT_LIST_DIR})

target_sources(folivex_onlinesearch PRIVATE
  ${_search}/BrowserImportText.cpp
  ${_search}/BrowserSites.cpp
  ${_search}/ExportAddresses.cpp
  ${_search}/LISearchTabState.cpp
  ${_search}/SearchNodes.cpp
  ${_search}/SearchSites.cpp)

folivex_add_test(NAME onlinesearch_search_tests
  SOURCES
    ${_search}/tests/BrowserImportTextTest.cpp
    ${_search}/tests/BrowserSitesTest.cpp
    ${_search}/tests/ExportAddressesTest.cpp
    ${_search}/tests/LISearchTabStateTest.cpp
    ${_search}/tests/SearchSitesTest.cpp
  LIBS folivex_onlinesearch folivex_test_support)

# The engine's test plug-in with its search windows (its window library
# must be loaded by the host, as the program does), built under the PubMed
# and CNKI ids so that the pages find it where the site plug-ins go. It is
# for the tests only and never lands in the program folder. The browser
# search's imports find it under the Google Scholar id too.
foreach(_site PubMed Cnki Google)
  add_library(OnlineSearch${_site} MODULE
    ${CMAKE_SOURCE_DIR}/FolIO/importmanage/testplugin/TestPlugin.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/importmanage/testplugin/TestOnlineSearch.cpp)
  target_include_directories(OnlineSearch${_site} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(OnlineSearch${_site} PRIVATE platform platform_ui FolIO_ui Folivex::wxgui)
  target_compile_definitions(OnlineSearch${_site} PRIVATE TEST_PLUGIN_ONLINE_SEARCH)
  set_target_properties(OnlineSearch${_site} PROPERTIES PREFIX "" SUFFIX ".ipm"
    LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY}/plugins)
endforeach()
target_compile_definitions(OnlineSearchPubMed PRIVATE TEST_PLUGIN_ID="{1B1599E9-53A9-49fa-923A-090C190123F1}")
target_compile_definitions(OnlineSearchCnki PRIVATE TEST_PLUGIN_ID="{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}")
target_compile_definitions(OnlineSearchGoogle PRIVATE TEST_PLUGIN_ID="{FE125530-24A4-499F-A471-E9202C669B34}")

target_sources(folivex_onlinesearch_ui PRIVATE
  ${_search}/BridgeGate.cpp
  ${_search}/BrowserCookies.cpp
  ${_search}/BrowserRequestRules.cpp
  ${_search}/LIBrowserSearchFrmWnd.cpp
  ${_search}/LIBrowserSearchImport.cpp
  ${_search}/LIBrowserSearchView.cpp
  ${_search}/LISearchFolderView.cpp
  ${_search}/LISearchMainWnd.cpp
  ${_search}/LISearchTabsView.cpp
  ${_search}/PluginContainView.cpp)
# The tab views are notebooks of wxWidgets' aui library.
find_library(FOLIVEX_WX_AUI_LIBRARY NAMES wx_gtk3u_aui-3.2 REQUIRED)
target_link_libraries(folivex_onlinesearch_ui PUBLIC src_ui ${FOLIVEX_WX_AUI_LIBRARY} PRIVATE PkgConfig::JSONCPP)

folivex_add_test(NAME onlinesearch_search_gui_tests
  SOURCES
    ${_search}/tests/LISearchFolderViewTest.cpp
    ${_search}/tests/LISearchMainWndTest.cpp
    ${_search}/tests/LISearchTabsViewTest.cpp
    ${_search}/tests/PerioscanPageTest.cpp
    ${_search}/tests/SearchPageSetup.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_onlinesearch_ui folivex_test_support FolIO_ui
  LABELS gui webview)
target_compile_definitions(onlinesearch_search_gui_tests PRIVATE
  ONLINE_SEARCH_PUBMED="$<TARGET_FILE:OnlineSearchPubMed>"
  ONLINE_SEARCH_CNKI="$<TARGET_FILE:OnlineSearchCnki>")
add_dependencies(onlinesearch_search_gui_tests OnlineSearchPubMed OnlineSearchCnki folio_user_template folivex_data)
# The periodical plug-in's library as the program loads it.
target_compile_definitions(onlinesearch_search_gui_tests PRIVATE PERIOSCAN_PLUGIN="$<TARGET_FILE:Perioscan>")
add_dependencies(onlinesearch_search_gui_tests Perioscan)

# The browser search over fixture pages of the four sites on 127.0.0.1.
folivex_add_test(NAME onlinesearch_browser_gui_tests
  SOURCES
    ${_search}/tests/LIBrowserSearchTest.cpp
    ${_search}/tests/SearchPageSetup.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_onlinesearch_ui folivex_test_support FolIO_ui PkgConfig::JSONCPP
  LABELS gui webview
  TIMEOUT 900)
pkg_check_modules(SEARCH_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
target_link_libraries(onlinesearch_browser_gui_tests PRIVATE PkgConfig::SEARCH_WEBKIT)
# The capture library, registered as the plug-in settings install it.
target_compile_definitions(onlinesearch_browser_gui_tests PRIVATE FOLIE_LIBRARY="$<TARGET_FILE:FolIE>")
add_dependencies(onlinesearch_browser_gui_tests FolIE)
# The imports read the browser's cookie store.
target_link_libraries(folivex_onlinesearch_ui PRIVATE PkgConfig::SEARCH_WEBKIT)
add_dependencies(onlinesearch_browser_gui_tests folio_user_template folivex_data)

# The browser search's imports over fixture pages, with the engine's test
# plug-in under the sites' ids and Web of Science's export faked on
# 127.0.0.1; a program of its own beside the long one above.
folivex_add_test(NAME onlinesearch_browser_import_gui_tests
  SOURCES
    ${_search}/tests/LIBrowserSearchImportTest.cpp
    ${_search}/tests/SearchPageSetup.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
  LIBS folivex_onlinesearch_ui folivex_test_support FolIO_ui PkgConfig::JSONCPP
  LABELS gui webview
  TIMEOUT 900)
target_link_libraries(onlinesearch_browser_import_gui_tests PRIVATE PkgConfig::SEARCH_WEBKIT)
target_compile_definitions(onlinesearch_browser_import_gui_tests PRIVATE
  ONLINE_SEARCH_PUBMED="$<TARGET_FILE:OnlineSearchPubMed>"
  ONLINE_SEARCH_CNKI="$<TARGET_FILE:OnlineSearchCnki>"
  ONLINE_SEARCH_GOOGLE="$<TARGET_FILE:OnlineSearchGoogle>")
add_dependencies(onlinesearch_browser_import_gui_tests OnlineSearchPubMed OnlineSearchCnki OnlineSearchGoogle
  folio_user_template folivex_data)
