# The note editor's text without a display: the RTF reader and writer, the
# link helpers, the conversion of old HTML notes and the note window's rules.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HtmlNoteToRtf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteRtfText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfWriter.cpp
)
list(APPEND RECORDVIEW_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/HtmlNoteToRtfTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/NoteRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RtfReaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RtfRoundTripTest.cpp
)
