# Readers of the HTTP client's outside bytes: the gzip body decoder and the
# reply-header reader (with the URL reader over redirect targets), and the
# proxy address check and the logged form of URLs.
folivex_add_fuzzer(NAME gzip_decoder
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GzipDecoderFuzz.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/gzip)
folivex_add_fuzzer(NAME reply_headers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReplyHeadersFuzz.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/headers)
folivex_add_fuzzer(NAME download_addresses
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadAddressesFuzz.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/addresses)
# The name a site gives a file its page offers for download: the header's
# reading and the plain file name made of it.
folivex_add_fuzzer(NAME download_name
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadNameFuzz.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/download_name)
