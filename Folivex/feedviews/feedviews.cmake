# The feed page: folivex_feedviews holds the window-free rules (labels, day
# groups, command enabling, ticks); folivex_feedviews_ui the tree, the item
# list, the item view, the page's frame and splitter and the dialogs.
add_library(folivex_feedviews STATIC ${CMAKE_CURRENT_LIST_DIR}/FeedViewRules.cpp)
target_include_directories(folivex_feedviews PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_feedviews PUBLIC platform)

folivex_add_test(NAME feedviews_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/FeedViewRulesTest.cpp
  LIBS folivex_feedviews folivex_test_support)
