# Trace log, last error text and the catch-site convention.
target_sources(src_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TraceLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TraceLogHolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CatchSite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComErrorInfo.cpp
)

list(APPEND SRC_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TraceLogTest.cpp)

# A second module with its own copy of the logger code, as a plug-in has:
# -Bsymbolic keeps its calls on its own copy instead of the program's, so the
# test sees two modules meet through the shared object. The process-wide
# logger picks its folder once per process, so these tests (and the catch
# sites, which log through it) have a program of their own.
add_library(tracelog_test_module SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/TraceLogTestModule.cpp)
target_link_libraries(tracelog_test_module PRIVATE src_common)
target_link_options(tracelog_test_module PRIVATE -Wl,-Bsymbolic)
set_target_properties(tracelog_test_module PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
folivex_add_test(NAME tracelog_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TraceLogProcessTest.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/TraceLogCatchSiteTest.cpp
  LIBS src_common tracelog_test_module folivex_test_support)
