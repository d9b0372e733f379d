# The import manager: import tasks over the import filters, the search
# plug-ins of the ".ipm" libraries, and the storing of imported records.
# It builds on the import filters: without them (still switched off) there is
# nothing to build.
get_target_property(_importmanage_filters FolIO SOURCES)
list(FILTER _importmanage_filters INCLUDE REGEX "/import/ImportReader\\.cpp$")
if(NOT _importmanage_filters)
  return()
endif()

target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterDetection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportManage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IORecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IORecordset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PdfUpdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PluginLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PluginTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordInserter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TargetFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskStream.cpp
)
target_link_libraries(FolIO PRIVATE ${CMAKE_DL_LIBS})

# Plug-in libraries for the tests only: one that finds fixed records, one
# that has no plug-in to give.
foreach(_plugin TestPlugin NoPlugins)
  add_library(${_plugin} MODULE ${CMAKE_CURRENT_LIST_DIR}/testplugin/${_plugin}.cpp)
  target_include_directories(${_plugin} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${_plugin} PRIVATE platform)
  set_target_properties(${_plugin} PROPERTIES PREFIX "" SUFFIX ".ipm"
    LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY}/plugins)
endforeach()

folivex_add_test(NAME importmanage_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ImportFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FileImportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FilterDetectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/IORecordsetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PdfUpdateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PluginTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TaskTest.cpp
  LIBS FolIO folivex_test_support)
target_compile_definitions(importmanage_tests PRIVATE
  IMPORTMANAGE_TEST_PLUGIN="$<TARGET_FILE:TestPlugin>"
  IMPORTMANAGE_NO_PLUGINS="$<TARGET_FILE:NoPlugins>")
add_dependencies(importmanage_tests TestPlugin NoPlugins folio_user_template folivex_data)
