# "TemplateDefault.xml": the shipped types as they come, which the types
# dialog restores a built-in type from. Made from "Template.xml" so that the
# two never disagree.
add_custom_command(OUTPUT ${FOLIVEX_PROGRAM_FOLDER}/TemplateDefault.xml
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/program/Template.xml
          ${FOLIVEX_PROGRAM_FOLDER}/TemplateDefault.xml
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/program/Template.xml)
add_custom_target(folivex_template_default ALL DEPENDS ${FOLIVEX_PROGRAM_FOLDER}/TemplateDefault.xml)
add_dependencies(folivex_data folivex_template_default)
