# The citation formats' name parser: author fields as the imports store them
# from outside files, each name cut into surname, initials and suffix.
folivex_add_fuzzer(NAME author_names SOURCES ${CMAKE_CURRENT_LIST_DIR}/AuthorNamesFuzz.cpp LIBS FolIO
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/author_names)
