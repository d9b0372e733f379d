# Named kernel objects and processes.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KernelObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Process.cpp
)

# The other process of the two-process tests.
add_executable(platform_child ${CMAKE_CURRENT_LIST_DIR}/tests/PlatformChild.cpp)
set_target_properties(platform_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
target_link_libraries(platform_child PRIVATE platform)

set(_kernel_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/KernelObjectsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ProcessTest.cpp
)
set_source_files_properties(${_kernel_tests} PROPERTIES
  COMPILE_DEFINITIONS "FOLIVEX_PLATFORM_CHILD=\"$<TARGET_FILE:platform_child>\"")
list(APPEND PLATFORM_TEST_SOURCES ${_kernel_tests})
# The test program is made after this fragment: hang the child on it then.
cmake_language(DEFER CALL add_dependencies platform_tests platform_child)
