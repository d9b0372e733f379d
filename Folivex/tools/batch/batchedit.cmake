# Batch edit and batch replace: the text changes, the scopes, the checks and
# the run that writes one field of many records in one transaction (tested
# on real databases without a display), and the two dialogs with their field
# chooser, opened by the literature list's commands.
target_sources(folivex_tools PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CodePoints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaseRule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchReplace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchFields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldPlaceholders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchEditRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchReplaceRules.cpp)

list(APPEND TOOLS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/BatchTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/BatchRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CodePointsTest.cpp)
if(NOT "${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp" IN_LIST TOOLS_TEST_SOURCES)
  list(APPEND TOOLS_TEST_SOURCES ${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp)
endif()

target_sources(folivex_tools_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SelFieldDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchProgressArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchEditDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchReplaceDlg.cpp)

list(APPEND TOOLS_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/BatchDialogsTest.cpp
  ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp)
if(NOT "${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp" IN_LIST TOOLS_GUI_TEST_SOURCES)
  list(APPEND TOOLS_GUI_TEST_SOURCES ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp)
endif()
