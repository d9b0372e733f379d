# Single instance: the named objects of a running instance, the hand-over of
# a file from a second start, and what the main frame does with it.
target_sources(folivex_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandedFile.cpp
)

# The program of the two-process tests: a first instance with its automation
# service, or a second start.
add_executable(singleinstance_child ${CMAKE_CURRENT_LIST_DIR}/tests/SingleInstanceChild.cpp)
set_target_properties(singleinstance_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
target_link_libraries(singleinstance_child PRIVATE folivex_shell)

set(_instance_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/SingleInstanceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SingleInstanceProcessTest.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/SingleInstanceProcessTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "SINGLE_INSTANCE_CHILD=\"$<TARGET_FILE:singleinstance_child>\"")
list(APPEND SHELL_TEST_SOURCES ${_instance_tests})
# The test program is made after this fragment: hang the child on it then.
cmake_language(DEFER CALL add_dependencies shell_tests singleinstance_child)
