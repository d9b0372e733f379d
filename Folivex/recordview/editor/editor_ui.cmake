# The record editor's window (window 4), its control over the HTML view and
# its find-and-replace box.
target_sources(folivex_recordview_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditHtmView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorFindDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HtmlEditorControl.cpp
)

# The record page's script, style and the blank page beside the style sheets.
set(_editor_page_outputs)
foreach(_file folivex.js folivex.css blank.htm)
  add_custom_command(OUTPUT ${FOLIVEX_PROGRAM_FOLDER}/Xslt/${_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/Folivex/Xslt/${_file} ${FOLIVEX_PROGRAM_FOLDER}/Xslt/${_file}
    DEPENDS ${CMAKE_SOURCE_DIR}/Folivex/Xslt/${_file})
  list(APPEND _editor_page_outputs ${FOLIVEX_PROGRAM_FOLDER}/Xslt/${_file})
endforeach()
add_custom_target(folivex_editor_page ALL DEPENDS ${_editor_page_outputs})
add_dependencies(folivex_recordview_ui folivex_editor_page)

# The editor's real page on a literature page of the record pane's window
# tests (one browser scheme per process).
target_sources(recordpane_gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests/EditorPageTest.cpp)
