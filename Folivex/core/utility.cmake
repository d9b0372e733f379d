target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ListenerToken.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TipFlags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UndoRecord.cpp)
list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/TipFlagsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ListenerTokenTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LinkFolderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UndoRecordTest.cpp)
# The lock and replace of the auto-update server's "AuCfg.xml", and the font
# families that font lists offer.
target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AuCfgFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontFaceNames.cpp)
list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/AuCfgFileTest.cpp)
