# The task runners: a small library of their own, so that their tests build
# without the rest of the engine (and with ThreadSanitizer); the engine
# registers the classes.
add_library(folio_taskrunners STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TaskPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskQueue.cpp
)
target_include_directories(folio_taskrunners PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folio_taskrunners PUBLIC platform src_common)
target_sources(FolIO PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TaskRunnerClasses.cpp)
target_link_libraries(FolIO PRIVATE folio_taskrunners)

folivex_add_test(NAME taskrunner_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TaskRunnerTest.cpp
  LIBS folio_taskrunners folivex_test_support)
