# The auto-update server's readers: "Config.xml" and "AuCfg.xml" as its
# update manager loads them.
folivex_add_fuzzer(NAME folatupd_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateManagerLoadFuzz.cpp
  LIBS folatupd_core FolIO DICT ${CMAKE_CURRENT_LIST_DIR}/dict/folatupd.dict
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/folatupd_load)

# The folder popup's lines from a literature-alert run's import result, as
# the plug-in left it: built without showing the popup.
folivex_add_fuzzer(NAME folatupd_folder_lines SOURCES ${CMAKE_CURRENT_LIST_DIR}/FolderLinesFuzz.cpp
  LIBS folatupd_core
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/folatupd_folder_lines)
