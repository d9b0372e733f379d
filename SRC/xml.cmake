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
  ${CMAKE_CURRENT_LIST_DIR}/SettingsRescue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlFault.cpp
)
target_link_libraries(src_common PUBLIC PkgConfig::TINYXML PkgConfig::LIBXML2)

# The shipped settings files, built into the program as the defaults a
# damaged copy is restored from.
foreach(_pair "Config.xml;ShippedConfig.inc" "userconfig.xml;ShippedUserConfig.inc")
  list(GET _pair 0 _source)
  list(GET _pair 1 _include)
  set(_source ${CMAKE_SOURCE_DIR}/data/program/${_source})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_source})
  file(READ ${_source} _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _hex "${_hex}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/shipped/${_include} CONTENT "${_hex}\n")
endforeach()
target_include_directories(src_common PRIVATE ${CMAKE_BINARY_DIR}/generated/shipped)

list(APPEND SRC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/XmlDocumentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/XmlHelperTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DomDocumentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/XmlWriteTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SettingsRescueTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/XmlFaultTest.cpp
)
