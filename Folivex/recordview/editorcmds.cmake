# The record editor's commands, the menus of its attachment, link and folder
# lists, and the translation of record text on its page: their decisions
# without windows, tested against a stand-in editor control.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorCommandRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorMenuRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TranslationRuns.cpp
)
target_link_libraries(folivex_recordview PRIVATE PkgConfig::JSONCPP)
list(APPEND RECORDVIEW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorCommandRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorMenuRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TranslationRunsTest.cpp
)

# The page's translation script, beside the record page's style sheet.
add_custom_command(OUTPUT ${FOLIVEX_PROGRAM_FOLDER}/Xslt/translate.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/Folivex/Xslt/translate.js ${FOLIVEX_PROGRAM_FOLDER}/Xslt/translate.js
  DEPENDS ${CMAKE_SOURCE_DIR}/Folivex/Xslt/translate.js)
add_custom_target(folivex_translate_script ALL DEPENDS ${FOLIVEX_PROGRAM_FOLDER}/Xslt/translate.js)
add_dependencies(folivex_recordview folivex_translate_script)
