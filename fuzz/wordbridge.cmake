# The word-processor bridge's picture strips, read from the program folder.
folivex_add_fuzzer(NAME ribbon_images
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RibbonImagesFuzz.cpp
  LIBS wordbridge64_core
  SEEDS ${CMAKE_SOURCE_DIR}/data/program/image/wd)
