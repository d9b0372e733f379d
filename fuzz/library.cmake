# The record block of the clipboard and of drag-and-drop: bytes another
# running copy of the program, or any other process, put there. Only the
# block's own source is compiled, so the target builds without the library's
# windows and the data engine.
folivex_add_fuzzer(NAME record_block
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordBlockFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/library/records/RecordBlock.cpp
  LIBS platform
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/record_block)
if(TARGET fuzz_record_block)
  target_include_directories(fuzz_record_block PRIVATE ${CMAKE_SOURCE_DIR})
endif()

# The folder blocks of the clipboard and of drag-and-drop, as bytes any
# process can put there.
folivex_add_fuzzer(NAME folder_block
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FolderBlockFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/library/folders/FolderTransfer.cpp
  LIBS platform
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/folder_block)
if(TARGET fuzz_folder_block)
  target_include_directories(fuzz_folder_block PRIVATE ${CMAKE_SOURCE_DIR})
endif()
