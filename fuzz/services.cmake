# The full-text request service's replies: the XML reply reader and the
# extension taken from a delivered file's Content-Disposition.
folivex_add_fuzzer(NAME appeal_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppealReplyFuzz.cpp
  LIBS folivex_services SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/appeal_reply)
folivex_add_fuzzer(NAME appeal_disposition SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppealDispositionFuzz.cpp
  LIBS folivex_services SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/appeal_disposition)
folivex_add_fuzzer(NAME backup_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackupReplyFuzz.cpp
  LIBS folivex_services SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/backup_reply)
folivex_add_fuzzer(NAME backup_entries SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackupEntriesFuzz.cpp
  LIBS folivex_services PkgConfig::JSONCPP SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/backup_entries)
