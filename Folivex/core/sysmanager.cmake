# The system manager, which creates and holds the data engine's objects, and
# the journal impact-factor table read from the engine's system data.
target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SysManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JournalFactorTable.cpp
)
target_link_libraries(folivex_core PUBLIC FolIO PRIVATE PkgConfig::LIBXSLT PkgConfig::ICU)

list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/SysManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/JournalFactorTableTest.cpp
)
