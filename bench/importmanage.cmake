# Importing a 10,000-record RIS file and its RAL form into a new database
# through an import task: records per second.
get_target_property(_importmanage_filters FolIO SOURCES)
list(FILTER _importmanage_filters INCLUDE REGEX "/import/ImportReader\\.cpp$")
if(NOT _importmanage_filters)
  return()
endif()
add_executable(importmanage_bench ${CMAKE_CURRENT_LIST_DIR}/ImportManageBench.cpp)
target_link_libraries(importmanage_bench PRIVATE FolIO benchmark::benchmark)
set_target_properties(importmanage_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(importmanage_bench PRIVATE FOLIVEX_PROGRAM_FOLDER="${FOLIVEX_PROGRAM_FOLDER}")
add_dependencies(importmanage_bench folio_user_template folivex_data)
