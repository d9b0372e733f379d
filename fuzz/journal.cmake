# The journal pages: the journal service's list of journals, its article
# lists as the article page renders them, and its RAL records as the import
# numbers them.
folivex_add_fuzzer(NAME journallist SOURCES ${CMAKE_CURRENT_LIST_DIR}/JournalListFuzz.cpp
  LIBS folivex_journal SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/journallist)
folivex_add_fuzzer(NAME articlelist SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArticleListFuzz.cpp
  LIBS folivex_journal SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/articlelist)
target_compile_definitions(fuzz_articlelist PRIVATE FOLIVEX_XSLT_SOURCE="${CMAKE_SOURCE_DIR}/Folivex/Xslt")
folivex_add_fuzzer(NAME ralrewrite SOURCES ${CMAKE_CURRENT_LIST_DIR}/RalRewriteFuzz.cpp
  LIBS folivex_journal SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/ralrewrite)
