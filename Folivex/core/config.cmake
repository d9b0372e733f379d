# The configuration object over "Config.xml", its sections and field list.
target_sources(folivex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OperateConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigSections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProxyPasswordStore.cpp
)

list(APPEND CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigDelegateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigTest.cpp
)
