# Advanced local search: the search's logic (conditions to SQL, strategy XML,
# saved strategies) in folivex_tools, its dialogs and controls in
# folivex_tools_ui.
target_sources(folivex_tools_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolderProvider.cpp
)

list(APPEND TOOLS_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FolderProviderTest.cpp
)
