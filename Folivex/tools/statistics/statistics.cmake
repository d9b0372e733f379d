# Statistics page: counting, settings file, tree and chart decisions in
# folivex_tools (tested on real databases without a display); the tree, the
# chart, the settings dialog and the page's host window in folivex_tools_ui.
target_sources(folivex_tools PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeCounter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeSettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeTreeRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeChartModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariantToInt.cpp
)

list(APPEND TOOLS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/AnalyzeCounterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/AnalyzeSettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/AnalyzeChartModelTest.cpp
  ${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
)
list(REMOVE_DUPLICATES TOOLS_TEST_SOURCES)

target_sources(folivex_tools_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeWorker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeChartView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordItemProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeSetDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeBasePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeFilterPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewFilterDlg.cpp
)

list(APPEND TOOLS_GUI_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
)
list(REMOVE_DUPLICATES TOOLS_GUI_TEST_SOURCES)
