# The whole program's start on a large database: main window painted, first
# rows of the list, resident memory; each start a process on an X display of
# its own. The idle measures also: the share of a core the resting program
# uses, after the online pages with a Perioscan search, journal and backup
# services on loopback (the tests' fakes).
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(startup_bench PRIVATE folivex_shell_ui folivex_journal_test_support folivex_backup_test_support
  perioscan_fixture_site PkgConfig::SQLITE3)
set_target_properties(startup_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(startup_bench PRIVATE
  FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt"
  FOLIVEX_PROGRAM="${FOLIVEX_PROGRAM_FOLDER}"
  FOLIVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  PERIOSCAN_PLUGIN="$<TARGET_FILE:Perioscan>"
  FOLIVEX_BENCH_DATA="${CMAKE_BINARY_DIR}/bench/data")
add_dependencies(startup_bench Folivex Perioscan folio_user_template folivex_sysdata folivex_data)
