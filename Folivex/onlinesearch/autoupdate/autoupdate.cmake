# The auto-update tasks of the search tree: their window-free rules in the
# subsystem's logic library, the tree's task part, the history list and the
# name and folder dialog in its _ui library.
set(_autoupdate ${CMAKE_CURRENT_LIST_DIR})

target_sources(folivex_onlinesearch PRIVATE ${_autoupdate}/AutoUpdateTables.cpp)

folivex_add_test(NAME onlinesearch_autoupdate_tests
  SOURCES ${_autoupdate}/tests/AutoUpdateTablesTest.cpp
  LIBS folivex_onlinesearch folivex_test_support)

target_sources(folivex_onlinesearch_ui PRIVATE
  ${_autoupdate}/AtUpdHistoryList.cpp
  ${_autoupdate}/AutoUpdateTasks.cpp
  ${_autoupdate}/TaskNamePathDlg.cpp)

folivex_add_test(NAME onlinesearch_autoupdate_gui_tests
  SOURCES
    ${_autoupdate}/tests/AutoUpdateViewsTest.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_onlinesearch_ui folivex_test_support FolIO_ui
  LABELS gui)
add_dependencies(onlinesearch_autoupdate_gui_tests folio_user_template)
