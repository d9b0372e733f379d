# Registration of the feed engine library by the register switch and at start.
target_sources(folivex_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FeedEngineRegistration.cpp)
list(APPEND SHELL_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/FeedEngineRegistrationTest.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/FeedEngineRegistrationTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "FOLIVEX_RSS_LIBRARY=\"$<TARGET_FILE:Rss>\"")
cmake_language(DEFER CALL add_dependencies shell_tests Rss)
