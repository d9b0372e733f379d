# The engine's windows: the folder chooser, the citation format chooser and
# manager, and the export dialog. A library of their own, so that the engine
# (FolIO) links no window code; its classes join the class registry when the
# program loads it.
add_library(FolIO_ui SHARED
  ${CMAKE_CURRENT_LIST_DIR}/ChooserFolders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitFormatChooserDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitFormatDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CitFormatManagerDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogParent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderChooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderChooserDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchHistoryDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiClasses.cpp
)
target_include_directories(FolIO_ui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(FolIO_ui PUBLIC FolIO PRIVATE platform_ui Folivex::wxgui)
# Callers create these classes by class id only and name none of the
# library's symbols, so the linker's default --as-needed would drop the
# library and its classes would never be registered.
target_link_options(FolIO_ui INTERFACE "LINKER:--no-as-needed")

# Windows of the import manager, when it has them.
include(${CMAKE_CURRENT_LIST_DIR}/../importmanage/importmanage_ui.cmake OPTIONAL)

folivex_add_test(NAME folio_ui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/DialogTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FolderChooserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/EngineDialogsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FileDialogLocksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../export/tests/ExportTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../export/tests/StoredRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/UserTableFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/SqlFixtures.cpp
  LIBS FolIO_ui folivex_test_support PkgConfig::SQLITE3
  LABELS gui)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies folio_ui_tests folio_user_template)
