# Reading import sources: RIS text and RAL exchange files of 10,000 records
# into records, and writing RAL, per record. Storing the records in a
# database is measured once the import itself is built.
add_executable(import_bench ${CMAKE_CURRENT_LIST_DIR}/ImportBench.cpp)
target_link_libraries(import_bench PRIVATE FolIO benchmark::benchmark)
set_target_properties(import_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
