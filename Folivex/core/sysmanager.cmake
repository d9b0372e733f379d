# The system manager, which creates and holds the data engine's objects, and
# the journal impact-factor table read from the engine's system data.
target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SysManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JournalFactorTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReloadFactor.cpp
)
target_link_libraries(folivex_core PUBLIC FolIO PRIVATE PkgConfig::LIBXSLT PkgConfig::ICU)

list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/SysManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/JournalFactorTableTest.cpp
)

# The system manager's tests start the real feed engine as well.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/SysManagerTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "FOLIVEX_RSS_LIBRARY=\"$<TARGET_FILE:Rss>\"")
cmake_language(DEFER CALL add_dependencies core_tests Rss rss_template)
