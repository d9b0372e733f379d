# Duplicate search and removal: the search and the removal's decisions
# (tested on real databases without a display) and their three dialogs.
target_sources(folivex_tools PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RepeatSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RepeatRemoval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RepeatDetail.cpp)

target_sources(folivex_tools_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SearchRepeatDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchRepeatResultDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchRepeatSetupDlg.cpp
  ${CMAKE_SOURCE_DIR}/Folivex/tools/ListToolCommands.cpp
  ${CMAKE_SOURCE_DIR}/Folivex/tools/ToolHooks.cpp)

list(APPEND TOOLS_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RepeatSearchTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RepeatRemovalTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RepeatDetailTest.cpp)
if(NOT "${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp" IN_LIST TOOLS_TEST_SOURCES)
  list(APPEND TOOLS_TEST_SOURCES ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp)
endif()
list(APPEND TOOLS_TEST_LIBS PkgConfig::SQLITE3)

list(APPEND TOOLS_GUI_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ToolDialogsTest.cpp)
if(NOT "${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp" IN_LIST TOOLS_GUI_TEST_SOURCES)
  list(APPEND TOOLS_GUI_TEST_SOURCES ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp)
endif()
list(APPEND TOOLS_GUI_TEST_LIBS PkgConfig::SQLITE3)
