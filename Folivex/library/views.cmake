# The literature list and folder tree: what they decide (paint manager,
# cells, the list's virtual record, the tree's nodes and the answers to
# other windows) in folivex_library, the windows in folivex_library_ui.
target_sources(folivex_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolderNodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderTreeRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportCells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportLIRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportListPaintManager.cpp
)

list(APPEND LIBRARY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/PaintManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ReportCellsTest.cpp
)
