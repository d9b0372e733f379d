# The word-processor channel's words, read from shared memory another
# program writes.
folivex_add_fuzzer(NAME word_addin_words
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WordAddinWordsFuzz.cpp
  LIBS src_common)
