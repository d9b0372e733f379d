# The maker of medical dictionary files, run at build time for the shipped
# "NewFol.dic" (data/dictionary.cmake) and by the reader's tests for their
# fixtures.
add_executable(MakeDictionary ${CMAKE_CURRENT_LIST_DIR}/tools/MakeDictionary.cpp)
target_include_directories(MakeDictionary PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(MakeDictionary PRIVATE platform PkgConfig::ZLIB)
set_target_properties(MakeDictionary PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
