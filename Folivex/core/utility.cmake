target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LeaveRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListenerToken.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordsUpdated.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TipFlags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UndoRecord.cpp)
list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/TipFlagsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ListenerTokenTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LinkFolderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RecordsUpdatedTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LeaveRecordTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UndoRecordTest.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
  ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp)
# The undo's replay runs on a database made from the template.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies core_tests folio_user_template)
# The lock and replace of the auto-update server's "AuCfg.xml", and the font
# families that font lists offer.
target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AuCfgFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontFaceNames.cpp)
list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/AuCfgFileTest.cpp)
# The usage-habit recorder and the auto-update server's settings channel.
target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UseHabit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateServerSink.cpp)
list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/UseHabitTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateServerSinkTest.cpp)
