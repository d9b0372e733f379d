# Literature types: the types dialog's decisions and the exchange of one
# type as a file (tested on real databases and template files without a
# display), the dialog, its name dialog and its field list.
target_sources(folivex_tools PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureTypeEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureTypeExchange.cpp)

list(APPEND TOOLS_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LiteratureTypesTest.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp)
list(REMOVE_DUPLICATES TOOLS_TEST_SOURCES)

target_sources(folivex_tools_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureTypeDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewLiteratureTypeDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypeListCtrl.cpp)

list(APPEND TOOLS_GUI_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp)
list(REMOVE_DUPLICATES TOOLS_GUI_TEST_SOURCES)
# The tests read the shipped "Template.xml" and "TemplateDefault.xml".
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies tools_tests folivex_data)
