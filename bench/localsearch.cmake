# The advanced local search: settings to the ids found against plain SQLite
# running the same statement, and the time to the list's first 20 hits. The
# generated databases are kept in the build tree.
add_executable(local_search_bench ${CMAKE_CURRENT_LIST_DIR}/LocalSearchBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(local_search_bench PRIVATE folivex_tools benchmark::benchmark PkgConfig::SQLITE3)
set_target_properties(local_search_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(local_search_bench PRIVATE
  FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt"
  FOLIVEX_PROGRAM="${FOLIVEX_PROGRAM_FOLDER}"
  FOLIVEX_BENCH_DATA="${CMAKE_BINARY_DIR}/bench/data")
add_dependencies(local_search_bench folio_user_template folivex_data)
