# The literature list and folder tree: what they decide (paint manager,
# cells, the list's virtual record, the tree's nodes and the answers to
# other windows) in folivex_library, the windows in folivex_library_ui.
target_sources(folivex_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolderNodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderTreeRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryToolHooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportCells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportLIRecord.cpp
)

list(APPEND LIBRARY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ReportCellsTest.cpp
)
list(APPEND LIBRARY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FolderNodesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LIReportWndRecordTest.cpp
)

target_sources(folivex_library_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HighRightWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LILeftFolderWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIFolderView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIReportWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIReportWndCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIReportWndMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LIReportWndOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListDropTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureSortDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintHtmlCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelDirDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClipboardOffers.cpp
)

list(APPEND LIBRARY_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/LibraryViewsFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FolderViewPageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FolderViewSelectionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LIReportWndTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LIReportWndCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ReportControlTest.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
)
list(APPEND LIBRARY_GUI_TEST_LIBS PkgConfig::SQLITE3)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies library_gui_tests folio_user_template folivex_data)

# The list prints through a hidden page of the toolkit's web view, with the
# engine's print operation and its scripts switched off.
pkg_check_modules(LIBRARY_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
target_link_libraries(folivex_library_ui PRIVATE PkgConfig::LIBRARY_WEBKIT)
# The print test reads the printed PDF back.
pkg_check_modules(LIBRARY_POPPLER REQUIRED IMPORTED_TARGET poppler-cpp)
list(APPEND LIBRARY_GUI_TEST_LIBS PkgConfig::LIBRARY_WEBKIT PkgConfig::LIBRARY_POPPLER)

# The list's record update asks the PubMed plug-in: the engine's test plug-in,
# built once more under that id, stands in for it.
add_library(ListUpdatePlugin MODULE ${CMAKE_SOURCE_DIR}/FolIO/importmanage/testplugin/TestPlugin.cpp)
target_include_directories(ListUpdatePlugin PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(ListUpdatePlugin PRIVATE platform)
target_compile_definitions(ListUpdatePlugin PRIVATE TEST_PLUGIN_ID="{1B1599E9-53A9-49fa-923A-090C190123F1}")
set_target_properties(ListUpdatePlugin PROPERTIES PREFIX "" SUFFIX ".ipm"
  LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY}/plugins)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies library_gui_tests ListUpdatePlugin)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL target_compile_definitions library_gui_tests PRIVATE
  LIST_UPDATE_PLUGIN="$<TARGET_FILE:ListUpdatePlugin>")
