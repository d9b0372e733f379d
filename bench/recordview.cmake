# A record page through the "folivex" scheme against plain libxslt.
add_executable(record_view_bench ${CMAKE_CURRENT_LIST_DIR}/RecordViewBench.cpp)
target_link_libraries(record_view_bench PRIVATE folivex_recordview benchmark::benchmark)
set_target_properties(record_view_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
