# The medical dictionary "NewFol.dic", made at build time from the word list
# in dictionary/ into the program folder.
set(_dictionary_words ${CMAKE_CURRENT_LIST_DIR}/dictionary/words.txt)
set(_dictionary_output ${FOLIVEX_PROGRAM_FOLDER}/NewFol.dic)
add_custom_command(OUTPUT ${_dictionary_output}
  COMMAND MakeDictionary --per-block 100 --header "Folivex medical dictionary" ${_dictionary_words} ${_dictionary_output}
  DEPENDS MakeDictionary ${_dictionary_words}
  COMMENT "Making NewFol.dic"
  VERBATIM)
add_custom_target(folivex_dictionary ALL DEPENDS ${_dictionary_output})

# The reader's tests make their own files with the generator.
if(TARGET recordview_tests)
  add_dependencies(recordview_tests MakeDictionary folivex_dictionary)
endif()
