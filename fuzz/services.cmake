# The full-text request service's replies: the XML reply reader and the
# extension taken from a delivered file's Content-Disposition.
folivex_add_fuzzer(NAME appeal_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppealReplyFuzz.cpp
  LIBS folivex_services SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/appeal_reply)
folivex_add_fuzzer(NAME appeal_disposition SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppealDispositionFuzz.cpp
  LIBS folivex_services SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/appeal_disposition)
