# The record editor's window-free part: the record data it shows, the save
# back into the record, the page's values and calls, and its decisions.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditHtmController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorPageRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorPageValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorRecordData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorRecordSave.cpp
)
target_link_libraries(folivex_recordview PUBLIC PkgConfig::JSONCPP)
# Over a real database, with a control and a view of the test's own.
list(APPEND RECORDVIEW_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/EditHtmControllerTest.cpp)
