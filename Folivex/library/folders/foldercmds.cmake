# The folder tree's commands: the decisions (enabling, menus, drop effects,
# folder blocks, names, sibling orders) in folivex_library, tested without a
# display; the command handlers of the tree window in folivex_library_ui.
target_sources(folivex_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolderCommandStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderOrders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderTransfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportReport.cpp
)
list(APPEND LIBRARY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FolderCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ImportReportTest.cpp
)

target_sources(folivex_library_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolderTreeMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIFolderViewCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIFolderViewTransfer.cpp
)
list(APPEND LIBRARY_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FolderTreeCommandsTest.cpp
)
