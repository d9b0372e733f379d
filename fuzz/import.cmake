# The import filters' readers of outside text: RIS, tagged text (MEDLINE and
# Web of Science), the periodical plug-in's export text and RAL.
set(_import_corpus ${CMAKE_SOURCE_DIR}/../shared/corpus)
folivex_add_fuzzer(NAME ris SOURCES ${CMAKE_CURRENT_LIST_DIR}/import/RisFuzzer.cpp LIBS FolIO
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/ris.dict SEEDS ${_import_corpus}/ris)
folivex_add_fuzzer(NAME tagged SOURCES ${CMAKE_CURRENT_LIST_DIR}/import/TaggedTextFuzzer.cpp LIBS FolIO
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/tagged.dict SEEDS ${_import_corpus}/medline ${_import_corpus}/ris)
folivex_add_fuzzer(NAME periodical SOURCES ${CMAKE_CURRENT_LIST_DIR}/import/PeriodicalTextFuzzer.cpp LIBS FolIO
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/periodical.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/periodical)
folivex_add_fuzzer(NAME ral SOURCES ${CMAKE_CURRENT_LIST_DIR}/import/RalFuzzer.cpp LIBS FolIO
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/ral.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/ral)
folivex_add_fuzzer(NAME import_chunks SOURCES ${CMAKE_CURRENT_LIST_DIR}/import/ChunksFuzzer.cpp LIBS FolIO
  DICT ${CMAKE_CURRENT_LIST_DIR}/dict/ris.dict SEEDS ${_import_corpus}/ris ${CMAKE_CURRENT_LIST_DIR}/seeds/import_chunks)
