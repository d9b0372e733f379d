# The literature list's record set: how soon the first rows of a large folder
# show, a full load against a plain SQLite read, its memory, sorting and the
# in-memory search. The generated databases are kept in the build tree.
add_executable(record_set_bench ${CMAKE_CURRENT_LIST_DIR}/RecordSetBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(record_set_bench PRIVATE folivex_library benchmark::benchmark PkgConfig::SQLITE3)
set_target_properties(record_set_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(record_set_bench PRIVATE
  FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt"
  FOLIVEX_PROGRAM="${FOLIVEX_PROGRAM_FOLDER}"
  FOLIVEX_BENCH_DATA="${CMAKE_BINARY_DIR}/bench/data")
add_dependencies(record_set_bench folio_user_template folivex_sysdata)

# The literature list's commands on large lists: the id list, the record
# block and RemoveRows on a million rows; deleting into the recycle bin and
# pasting 100,000 records against plain SQLite transactions.
add_executable(list_commands_bench ${CMAKE_CURRENT_LIST_DIR}/ListCommandsBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(list_commands_bench PRIVATE folivex_library benchmark::benchmark PkgConfig::SQLITE3)
set_target_properties(list_commands_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(list_commands_bench PRIVATE
  FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt"
  FOLIVEX_BENCH_DATA="${CMAKE_BINARY_DIR}/bench/data")
add_dependencies(list_commands_bench folio_user_template folivex_sysdata)

# The list's command states with a large selection left by an import: a
# window program, run under an X display.
add_executable(selection_bench ${CMAKE_CURRENT_LIST_DIR}/SelectionBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(selection_bench PRIVATE folivex_shell_ui PkgConfig::SQLITE3)
set_target_properties(selection_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(selection_bench PRIVATE
  FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt"
  FOLIVEX_PROGRAM="${FOLIVEX_PROGRAM_FOLDER}"
  FOLIVEX_BENCH_DATA="${CMAKE_BINARY_DIR}/bench/data")
add_dependencies(selection_bench Folivex folio_user_template folivex_sysdata)
