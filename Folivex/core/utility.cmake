target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ListenerToken.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TipFlags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkFolder.cpp)
list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/TipFlagsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ListenerTokenTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LinkFolderTest.cpp)
