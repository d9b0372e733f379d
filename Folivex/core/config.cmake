# The configuration object over "Config.xml", its sections and field list.
target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OperateConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigSections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProxyPasswordStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsRescue.cpp
)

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
target_include_directories(folivex_core PRIVATE ${CMAKE_BINARY_DIR}/generated/shipped)

list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigDelegateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SettingsRescueTest.cpp
)
