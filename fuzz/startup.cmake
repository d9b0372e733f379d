# The look at a database file before it is opened: any bytes a user may name
# as a database.
folivex_add_fuzzer(NAME database_file_check
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseFileCheckFuzz.cpp ${CMAKE_SOURCE_DIR}/FolIO/DatabaseFileCheck.cpp
  LIBS PkgConfig::SQLITE3
  DICT ${CMAKE_CURRENT_LIST_DIR}/database_file.dict)
if(TARGET fuzz_database_file_check)
  target_include_directories(fuzz_database_file_check PRIVATE ${CMAKE_SOURCE_DIR})
endif()
