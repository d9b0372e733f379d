# The SQL layer: connections, record sets, commands, the engine's SQL
# functions, database files and password hashes.
target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseFileCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileTransaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlFileLocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PasswordHash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlFunctions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlRecordset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlStatement.cpp
)
target_link_libraries(FolIO PRIVATE PkgConfig::OPENSSL PkgConfig::ICU)

list(APPEND FOLIO_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/SqlFixtures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SqlDatabaseTest.cpp
)

# The process the crash-safety test kills in the middle of a change.
add_executable(folio_crash_child ${CMAKE_CURRENT_LIST_DIR}/tests/CrashSafetyChild.cpp)
set_target_properties(folio_crash_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
target_link_libraries(folio_crash_child PRIVATE FolIO)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/CrashSafetyTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "FOLIO_CRASH_CHILD=\"$<TARGET_FILE:folio_crash_child>\"")
cmake_language(DEFER CALL add_dependencies folio_tests folio_crash_child)

list(APPEND FOLIO_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/SqlFunctionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PasswordHashTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SchemaTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CrashSafetyTest.cpp
)
