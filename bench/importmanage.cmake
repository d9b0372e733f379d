# Importing files of generated and of realistic RIS records into a new
# database through an import task, beside a plain floor (the standard
# library and SQLite doing the same storing).
get_target_property(_importmanage_filters FolIO SOURCES)
list(FILTER _importmanage_filters INCLUDE REGEX "/import/ImportReader\\.cpp$")
if(NOT _importmanage_filters)
  return()
endif()
add_executable(importmanage_bench ${CMAKE_CURRENT_LIST_DIR}/ImportManageBench.cpp)
target_link_libraries(importmanage_bench PRIVATE FolIO PkgConfig::SQLITE3)
set_target_properties(importmanage_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(importmanage_bench PRIVATE FOLIVEX_PROGRAM_FOLDER="${FOLIVEX_PROGRAM_FOLDER}"
  FOLIVEX_DEFAULT_CORPUS="${CMAKE_SOURCE_DIR}/../shared/corpus")
add_dependencies(importmanage_bench folio_user_template folivex_data)
