# XML access: the TinyXML document layer for the program's small files, the
# libxml2 path helpers and DOM wrappers, and the streaming writer.
target_sources(src_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/XmlDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DomNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DomNodeList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DomDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLWrite.cpp
)
target_link_libraries(src_common PUBLIC PkgConfig::TINYXML PkgConfig::LIBXML2)

list(APPEND SRC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/XmlDocumentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/XmlHelperTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DomDocumentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/XmlWriteTest.cpp
)
