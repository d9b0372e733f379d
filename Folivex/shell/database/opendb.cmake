# Opening databases: the version test and schema upgrade inside the system
# manager, the application's recent lists and start choice, new databases,
# and the dialogs that ask for passwords, upgrades and new files.
target_sources(folivex_core PRIVATE
  ${CMAKE_SOURCE_DIR}/Folivex/shell/../core/SysManagerOpen.cpp
  ${CMAKE_SOURCE_DIR}/Folivex/shell/../core/SchemaUpgrade.cpp
)

target_sources(folivex_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileUtilities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecentFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartDatabaseChoice.cpp
)
# Backups are read through SQLite's online backup.
target_link_libraries(folivex_shell PRIVATE PkgConfig::SQLITE3)
# Programs and libraries of the installation carry the program's version.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FileUtilities.cpp PROPERTIES
  COMPILE_DEFINITIONS "FOLIVEX_FILE_VERSION=\"${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0\"")

target_sources(folivex_shell_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AboutDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewDataBaseDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenDatabasePrompts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartChoiceDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateDBDlg.cpp
)

list(APPEND SHELL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/OpenDatabaseFixtures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SchemaUpgradeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OpenDatabaseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/StartChoiceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/NewDatabaseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OpenDatabaseFileUtilitiesTest.cpp
)
list(APPEND SHELL_TEST_LIBS PkgConfig::SQLITE3)
list(APPEND SHELL_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/OpenDatabaseFixtures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OpenDatabaseDialogsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/NewDatabaseDialogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PasswordDialogsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/StartChoiceDialogsTest.cpp
)
list(APPEND SHELL_GUI_TEST_LIBS PkgConfig::SQLITE3)
# The tests make their databases from the build's template.
cmake_language(DEFER CALL add_dependencies shell_tests folio_user_template)
cmake_language(DEFER CALL add_dependencies shell_gui_tests folio_user_template)
