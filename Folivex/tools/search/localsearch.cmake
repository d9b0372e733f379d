# Advanced local search: the search's logic (conditions to SQL, strategy XML,
# saved strategies) in folivex_tools, its dialogs and controls in
# folivex_tools_ui.
target_sources(folivex_tools PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LocalSearchSetting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalSearchSql.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchPolicies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchPolicyXml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchRecordXml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnknownExceptionText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariantToBool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/YearEditRule.cpp
)
target_sources(folivex_tools_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolderProvider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalSearchDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolicyNameDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/YearEdit.cpp
)

list(APPEND TOOLS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/LocalSearchFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LocalSearchSqlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SearchXmlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SearchHistoryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SearchPoliciesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ExceptionTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/YearEditRuleTest.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
)
list(REMOVE_DUPLICATES TOOLS_TEST_SOURCES)
list(APPEND TOOLS_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FolderProviderTest.cpp
  ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
)
list(REMOVE_DUPLICATES TOOLS_GUI_TEST_SOURCES)
# The tests make their databases from the build's template database.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies tools_tests folio_user_template)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies tools_gui_tests folio_user_template
               folivex_data)
