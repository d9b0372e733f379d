# The data engine's hot paths: making a large literature database and
# reading every record's list columns, against the plain SQLite API.
add_executable(folio_bench ${CMAKE_CURRENT_LIST_DIR}/FolioBench.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseGenerator.cpp)
target_link_libraries(folio_bench PRIVATE FolIO benchmark::benchmark PkgConfig::SQLITE3)
set_target_properties(folio_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(folio_bench PRIVATE FOLIVEX_USER_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt")
