# The attachments tab's decisions and its engine calls, tested without a
# display.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdjunctRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdjunctRules.cpp
)
list(APPEND RECORDVIEW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/AdjunctRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/AdjunctRowsTest.cpp
)
