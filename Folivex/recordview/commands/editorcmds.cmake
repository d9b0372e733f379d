# The record editor's commands, the menus of its attachment, link and folder
# lists, and the translation of record text on its page: their decisions
# without windows, tested against a stand-in editor control.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorCommandRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorMenuRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TranslateDictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TranslationRuns.cpp
)
# Opening links goes through the shell's one opener.
target_link_libraries(folivex_recordview PUBLIC folivex_ui PRIVATE PkgConfig::JSONCPP)
list(APPEND RECORDVIEW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorCommandRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorMenuRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorMenusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TranslationRunsTest.cpp
)
# The translation tests make their dictionary with the generator.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/tests/EditorCommandsTest.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "FOLIVEX_MAKE_DICTIONARY=\"$<TARGET_FILE:MakeDictionary>\"")

# The full-text download meets the stand-in search plug-in.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/tests/EditorMenusTest.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "TEST_NCBISCAN=\"${FOLIVEX_TEST_OUTPUT_DIRECTORY}/ncbiscan/Ncbiscan.ipm\"")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies recordview_tests test_ncbiscan MakeDictionary)

# The page's translation script, beside the record page's style sheet.
add_custom_command(OUTPUT ${FOLIVEX_PROGRAM_FOLDER}/Xslt/translate.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/Folivex/Xslt/translate.js ${FOLIVEX_PROGRAM_FOLDER}/Xslt/translate.js
  DEPENDS ${CMAKE_SOURCE_DIR}/Folivex/Xslt/translate.js)
add_custom_target(folivex_translate_script ALL DEPENDS ${FOLIVEX_PROGRAM_FOLDER}/Xslt/translate.js)
add_dependencies(folivex_recordview folivex_translate_script)
