# Shared utility functions, MD5, the string tokenizer and the pinyin order.
target_sources(src_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Utility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Md5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringTokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UrlQuery.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/PinyinRankTable.cpp
)
target_link_libraries(src_common PRIVATE PkgConfig::OPENSSL)

# The pinyin order table is made from the pinyin collation at build time.
add_executable(PinyinRankGenerator ${CMAKE_CURRENT_LIST_DIR}/tools/PinyinRankGenerator.cpp)
target_link_libraries(PinyinRankGenerator PRIVATE PkgConfig::ICU)
set_target_properties(PinyinRankGenerator PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/PinyinRankTable.cpp
  COMMAND PinyinRankGenerator ${CMAKE_CURRENT_BINARY_DIR}/PinyinRankTable.cpp
  DEPENDS PinyinRankGenerator
  COMMENT "Making the pinyin order table"
  VERBATIM)

list(APPEND SRC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/UtilityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/Md5Test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PinyinTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/StringTokenizerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UrlQueryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/BridgeMessageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/Utf8AppendTest.cpp
)
