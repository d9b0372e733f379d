# The SQL layer: connections, record sets, commands, the engine's SQL
# functions, database files and password hashes.
target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseFile.cpp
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
