# The system part of the data engine: the system data files, the
# literature-type templates and the shared settings object.
target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SysTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemplateField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedSettingsStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedSettingsProxySource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemClasses.cpp
)
target_link_libraries(FolIO PRIVATE PkgConfig::JSONCPP)

# The other process of the shared-settings test: reads and writes the
# settings it is told to on its command line.
add_executable(folio_settings_child ${CMAKE_CURRENT_LIST_DIR}/tests/SharedSettingsChild.cpp)
set_target_properties(folio_settings_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
target_link_libraries(folio_settings_child PRIVATE FolIO)

set(_system_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/SysTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TemplatesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SharedSettingsTest.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/SharedSettingsTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "FOLIO_SETTINGS_CHILD=\"$<TARGET_FILE:folio_settings_child>\"")
list(APPEND FOLIO_TEST_SOURCES ${_system_tests})
cmake_language(DEFER CALL add_dependencies folio_tests folio_settings_child)

# The HTTP client against hostile loopback peers, going through the proxy
# settings the user stored with this engine (SharedSettingsProxySource).
folivex_add_test(NAME download_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DownloadTest.cpp
  LIBS src_common FolIO folivex_test_support PkgConfig::JSONCPP PkgConfig::GIO
  LABELS net)
set_tests_properties(download_tests PROPERTIES ENVIRONMENT_MODIFICATION
  "FOLIVEX_DOWNLOAD_PEER=set:${CMAKE_CURRENT_LIST_DIR}/tests/download_peer.py")
