# The note editor's readers of outside bytes: stored RTF notes and old HTML
# notes.
set(_rv ${CMAKE_SOURCE_DIR}/Folivex/recordview)
set(_rtf_sources ${_rv}/notes/RtfDocument.cpp ${_rv}/notes/RtfReader.cpp ${_rv}/notes/RtfWriter.cpp)
folivex_add_fuzzer(NAME rtf_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/notes/RtfReaderFuzz.cpp ${_rtf_sources}
  LIBS platform DICT ${CMAKE_CURRENT_LIST_DIR}/notes/rtf.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/notes/seeds/rtf)
target_include_directories(fuzz_rtf_reader PRIVATE ${CMAKE_SOURCE_DIR})
folivex_add_fuzzer(NAME html_note
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/notes/HtmlNoteFuzz.cpp ${_rv}/notes/HtmlNoteToRtf.cpp ${_rv}/notes/NoteRtfText.cpp ${_rtf_sources}
  LIBS platform DICT ${CMAKE_CURRENT_LIST_DIR}/notes/html.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/notes/seeds/html)
target_include_directories(fuzz_html_note PRIVATE ${CMAKE_SOURCE_DIR})
