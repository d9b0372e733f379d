# The web page capture's readers of outside bytes: a page's own bytes packed
# through the parsed page, and the page the browser's serialiser hands over.
# Both read the pack back as the snapshot page does; nothing is fetched.
pkg_check_modules(FUZZ_FOLIE_LIBZIP REQUIRED IMPORTED_TARGET libzip)
folivex_add_fuzzer(NAME folie_parsed_page
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/folie/ParsedPageFuzz.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pages/SnapshotPack.cpp
  LIBS folie_core PkgConfig::FUZZ_FOLIE_LIBZIP
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/folie/seeds/page)
folivex_add_fuzzer(NAME folie_serialized_page
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/folie/SerializedPageFuzz.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pages/SnapshotPack.cpp
  LIBS folie_core PkgConfig::FUZZ_FOLIE_LIBZIP
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/folie/seeds/serialized)
