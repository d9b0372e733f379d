# The word-processor add-in's channel: its shared memory and its object on
# the session bus. Tested against a stand-in add-in on a bus of the test's own.
target_sources(src_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SharedMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordAddinChannel.cpp
)
folivex_add_test(NAME word_addin_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WordAddinChannelTest.cpp
  LIBS src_common folivex_test_support
  LABELS dbus)
# The stand-in add-in as a process of its own.
add_executable(WordAddinPeer ${CMAKE_CURRENT_LIST_DIR}/tests/WordAddinPeer.cpp)
target_link_libraries(WordAddinPeer PRIVATE src_common)
set_target_properties(WordAddinPeer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
add_dependencies(word_addin_tests WordAddinPeer)
target_compile_definitions(word_addin_tests PRIVATE "WORD_ADDIN_PEER=\"$<TARGET_FILE:WordAddinPeer>\"")
