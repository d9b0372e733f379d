# The HTTP client, its streams and URL parts, the gzip decoder, and the
# thread pool with the full-text download manager.
target_sources(src_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Download.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DownloadErrorText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DownloadFileName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FreeFileDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FulltextBackworkItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FulltextDownloadManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GzipDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MultipartBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParseURL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProxySettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RedirectGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplyHeaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemProxy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadPoolEx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UrlForLog.cpp
)
target_link_libraries(src_common PUBLIC PkgConfig::CURL PkgConfig::ZLIB ${CMAKE_DL_LIBS})
target_link_libraries(src_common PRIVATE PkgConfig::GIO)

list(APPEND SRC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/DownloadFileNameTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/GzipDecoderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FileStreamTest.cpp
)
# The pool and the full-text manager have a program of their own, so that a
# thread-sanitizer build can run just them. The manager meets a stand-in
# search plug-in "Ncbiscan.ipm" that the test loads itself.
add_library(test_ncbiscan MODULE ${CMAKE_CURRENT_LIST_DIR}/tests/TestNcbiscan.cpp)
set_target_properties(test_ncbiscan PROPERTIES PREFIX "" OUTPUT_NAME "Ncbiscan" SUFFIX ".ipm"
  LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY}/ncbiscan)
folivex_add_test(NAME pool_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ThreadPoolTest.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/FulltextDownloadManagerTest.cpp
  LIBS src_common folivex_test_support Folivex::wxbase)
add_dependencies(pool_tests test_ncbiscan)
target_compile_definitions(pool_tests PRIVATE
  TEST_NCBISCAN="${FOLIVEX_TEST_OUTPUT_DIRECTORY}/ncbiscan/Ncbiscan.ipm")
