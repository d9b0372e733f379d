# The citation upgrade tool's readers of outside bytes: one field's code as a
# document carries it, and a whole document package.
folivex_add_fuzzer(NAME citation_field
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CitationFieldFuzz.cpp
  LIBS citeupgrade
  DICT ${CMAKE_CURRENT_LIST_DIR}/citeupgrade/citation.dict
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/citeupgrade/seeds)
pkg_check_modules(FUZZ_CITEUPGRADE_LIBZIP REQUIRED IMPORTED_TARGET libzip)
folivex_add_fuzzer(NAME docx_document
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DocxDocumentFuzz.cpp
  LIBS citeupgrade PkgConfig::FUZZ_CITEUPGRADE_LIBZIP
  DICT ${CMAKE_CURRENT_LIST_DIR}/citeupgrade/citation.dict)
