# Readers of outside bytes in the page scheme: page addresses, saved web page
# packs, and the record texts the style sheets' functions let through. Each
# target compiles only the sources it reads with, so that it builds without
# the data engine.
pkg_check_modules(FUZZ_LIBZIP REQUIRED IMPORTED_TARGET libzip)
set(_rv ${CMAKE_SOURCE_DIR}/Folivex/recordview)
folivex_add_fuzzer(NAME disposal_request
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recordview/DisposalRequestFuzz.cpp ${_rv}/pages/DisposalRequest.cpp ${_rv}/pages/UrlText.cpp
  LIBS platform DICT ${CMAKE_CURRENT_LIST_DIR}/recordview/url.dict
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/recordview/seeds/url)
target_include_directories(fuzz_disposal_request PRIVATE ${CMAKE_SOURCE_DIR})
folivex_add_fuzzer(NAME snapshot_pack
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recordview/SnapshotPackFuzz.cpp ${_rv}/pages/SnapshotPack.cpp ${CMAKE_SOURCE_DIR}/SRC/WebPagePolicy.cpp
  LIBS PkgConfig::FUZZ_LIBZIP SEEDS ${CMAKE_CURRENT_LIST_DIR}/recordview/seeds/pack)
target_include_directories(fuzz_snapshot_pack PRIVATE ${CMAKE_SOURCE_DIR})
folivex_add_fuzzer(NAME xslt_external
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recordview/XsltExternalFuzz.cpp ${_rv}/pages/XsltExternalText.cpp
  LIBS platform PkgConfig::LIBXSLT)
target_include_directories(fuzz_xslt_external PRIVATE ${CMAKE_SOURCE_DIR})
folivex_add_fuzzer(NAME feed_description
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recordview/FeedDescriptionFuzz.cpp ${CMAKE_SOURCE_DIR}/SRC/FeedDescriptionSanitizer.cpp
  LIBS src_common PkgConfig::LIBXML2 SEEDS ${CMAKE_CURRENT_LIST_DIR}/recordview/seeds/feed_description
  ${CMAKE_SOURCE_DIR}/../shared/corpus/feeds)
target_include_directories(fuzz_feed_description PRIVATE ${CMAKE_SOURCE_DIR})
