# The full-text request service's replies: the XML reply reader and the
# extension taken from a delivered file's Content-Disposition.
folivex_add_fuzzer(NAME appeal_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppealReplyFuzz.cpp
  LIBS folivex_services SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/appeal_reply)
folivex_add_fuzzer(NAME appeal_disposition SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppealDispositionFuzz.cpp
  LIBS folivex_services SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/appeal_disposition)
# The cloud backup's replies and list entries: the protocol's reader alone,
# without the service clients around it.
folivex_add_fuzzer(NAME backup_reply
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackupReplyFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/services/backup/BackupProtocol.cpp
  LIBS src_common PkgConfig::JSONCPP SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/backup_reply)
folivex_add_fuzzer(NAME backup_entries
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackupEntriesFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/services/backup/BackupProtocol.cpp
  LIBS src_common PkgConfig::JSONCPP SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/backup_entries)
# The CNKI record page of the free full-text download: page bytes in, the
# PDF address under the site's "/kcms/" or none out.
folivex_add_fuzzer(NAME cnki_page
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CnkiPageFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/services/freefile/CnkiPage.cpp
  LIBS platform SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/cnki_page)
# The request input's readers of pasted links, plug-in record ids and rows.
folivex_add_fuzzer(NAME appeal_input SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppealInputFuzz.cpp
  LIBS folivex_services SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/appeal_input)
# The full-text download's check of a downloaded PDF: header, end, its
# cross-reference's tables and streams, and the PDF reader's opening.
pkg_check_modules(FUZZ_POPPLER REQUIRED IMPORTED_TARGET poppler-cpp)
folivex_add_fuzzer(NAME whole_pdf
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WholePdfFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/services/freefile/WholePdf.cpp
          ${CMAKE_SOURCE_DIR}/Folivex/services/freefile/PdfCrossReference.cpp
  LIBS PkgConfig::FUZZ_POPPLER PkgConfig::ZLIB SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/whole_pdf)
