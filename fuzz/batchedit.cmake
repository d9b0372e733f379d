# The batch edit's and batch replace's text work over field texts of any
# bytes; the three files need nothing beyond the C++ library.
folivex_add_fuzzer(NAME batch_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BatchTextFuzz.cpp
          ${CMAKE_SOURCE_DIR}/Folivex/tools/batch/CodePoints.cpp
          ${CMAKE_SOURCE_DIR}/Folivex/tools/batch/CaseRule.cpp
          ${CMAKE_SOURCE_DIR}/Folivex/tools/batch/BatchReplace.cpp)
if(TARGET fuzz_batch_text)
  target_include_directories(fuzz_batch_text PRIVATE ${CMAKE_SOURCE_DIR})
endif()
