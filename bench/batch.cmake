# The batch replace over a whole generated library beside a plain UPDATE of
# the same rows, with the memory each takes.
add_executable(batch_bench ${CMAKE_CURRENT_LIST_DIR}/BatchBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(batch_bench PRIVATE folivex_tools PkgConfig::SQLITE3)
set_target_properties(batch_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(batch_bench PRIVATE
  FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt"
  FOLIVEX_BENCH_DATA="${CMAKE_BINARY_DIR}/bench/data")
add_dependencies(batch_bench folio_user_template)
