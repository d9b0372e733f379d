# The online search: folivex_onlinesearch holds the window-free parts (the
# order of the Chinese databases for the record update); folivex_onlinesearch_ui
# the windows (the settings page for that order).
set(_onlinesearch ${CMAKE_CURRENT_LIST_DIR})

add_library(folivex_onlinesearch STATIC ${_onlinesearch}/SearchPluginOrder.cpp)
target_include_directories(folivex_onlinesearch PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_onlinesearch PUBLIC src_common)

folivex_add_test(NAME onlinesearch_tests
  SOURCES ${_onlinesearch}/tests/SearchPluginOrderTest.cpp
  LIBS folivex_onlinesearch folivex_test_support)

# The journal pages: the journal list, the bookmarks, the journal service's
# requests, the article page's rendering and the RAL records of its import.
include(${_onlinesearch}/journal/journal.cmake)

add_library(folivex_onlinesearch_ui STATIC ${_onlinesearch}/SetupSearchDlg.cpp)
target_link_libraries(folivex_onlinesearch_ui PUBLIC folivex_onlinesearch folivex_ui_ui folivex_core
  platform_ui Folivex::wxgui)

folivex_add_test(NAME onlinesearch_gui_tests
  SOURCES ${_onlinesearch}/tests/SetupSearchDlgTest.cpp
  LIBS folivex_onlinesearch_ui folivex_test_support
  LABELS gui)

include(${_onlinesearch}/search/search.cmake)
include(${_onlinesearch}/autoupdate/autoupdate.cmake)
