# The duplicate search on large libraries with planted duplicates, beside
# plain SQLite running its statement and cutting the groups; the automatic
# removal.
add_executable(duplicates_bench ${CMAKE_CURRENT_LIST_DIR}/DuplicatesBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(duplicates_bench PRIVATE folivex_tools benchmark::benchmark PkgConfig::SQLITE3)
set_target_properties(duplicates_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(duplicates_bench PRIVATE
  FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt"
  FOLIVEX_BENCH_DATA="${CMAKE_BINARY_DIR}/bench/data")
add_dependencies(duplicates_bench folio_user_template)
