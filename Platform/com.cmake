# Component layer: interfaces, reference counting, HRESULT, VARIANT, streams
# and the class registry.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ComError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Guid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OleDate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Variant.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemoryStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassRegistrationFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassRegistry.cpp
)

# A small in-process server for the registry tests. It stays out of the
# program folder: only the tests load it, by the path compiled into them.
add_library(com_test_server MODULE ${CMAKE_CURRENT_LIST_DIR}/tests/comserver/ComTestServer.cpp)
target_link_libraries(com_test_server PRIVATE platform)
set_target_properties(com_test_server PROPERTIES
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/comserver)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/ClassRegistryTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "FOLIVEX_COM_TEST_SERVER=\"$<TARGET_FILE:com_test_server>\"")
# The test program is defined after the fragments; hook the dependency on
# once the directory is read.
cmake_language(DEFER CALL add_dependencies platform_tests com_test_server)

list(APPEND PLATFORM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ComBaseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ComPtrTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ComErrorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ComObjectTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/GuidTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OleDateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/VariantTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MemoryStreamTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ClassRegistryTest.cpp
)
