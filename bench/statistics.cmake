# The statistics page: counting six dimensions and the chart's load against
# plain SQLite reading the same GROUP BY rows and plain C++ splitting and
# counting their values, and writing a chart picture.
# Not run by the tests; the picture needs a display (xvfb-run).
add_executable(statistics_bench ${CMAKE_CURRENT_LIST_DIR}/StatisticsBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(statistics_bench PRIVATE folivex_tools_ui benchmark::benchmark PkgConfig::SQLITE3)
set_target_properties(statistics_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(statistics_bench PRIVATE
  FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt"
  FOLIVEX_BENCH_DATA="${CMAKE_BINARY_DIR}/bench/data")
add_dependencies(statistics_bench folio_user_template folivex_data)
