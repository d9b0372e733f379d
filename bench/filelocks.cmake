# The engine's own file locks against SQLite's record locks.
add_executable(file_locks_bench ${CMAKE_CURRENT_LIST_DIR}/FileLocksBench.cpp)
target_link_libraries(file_locks_bench PRIVATE FolIO benchmark::benchmark PkgConfig::SQLITE3)
set_target_properties(file_locks_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
