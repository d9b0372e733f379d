# Class labels: the dialog's decisions and its OK batch (tested on real
# databases without a display), the dialog and its list controls.
target_sources(folivex_tools PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClassLabelEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExecuteSql.cpp)

target_sources(folivex_tools_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClassLabelDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddClassLabelDlg.cpp)

list(APPEND TOOLS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ClassLabelEditorTest.cpp)
