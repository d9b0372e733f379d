# The HTTP client: 200 MB plain and gzip bodies from a loopback server into a
# file, against plain libcurl (and zlib) doing the same.
add_executable(download_bench ${CMAKE_CURRENT_LIST_DIR}/DownloadBench.cpp)
target_link_libraries(download_bench PRIVATE src_common folivex_test_support benchmark::benchmark)
set_target_properties(download_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
