# The record update from the online databases: its manager and items are
# logic (folivex_services), its result dialog a window (folivex_services_ui).
set(_update ${CMAKE_CURRENT_LIST_DIR})
target_sources(folivex_services PRIVATE
  ${_update}/IUpdateBackworkManager.cpp
  ${_update}/UpdateBackworkManager.cpp)
target_sources(folivex_services_ui PRIVATE ${_update}/DownloadRepeatResult.cpp)

# A search plug-in for the tests, built once under each id a record update
# asks; what each does is steered by the test (UpdateTestPlugin.cpp).
foreach(_site PubMed Cnki Wanfang Perioscan)
  add_library(UpdateTest${_site} MODULE ${_update}/tests/UpdateTestPlugin.cpp ${CMAKE_SOURCE_DIR}/tests/support/WaitDeadline.cpp)
  target_include_directories(UpdateTest${_site} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(UpdateTest${_site} PRIVATE platform)
  target_compile_definitions(UpdateTest${_site} PRIVATE UPDATE_TEST_SITE="${_site}")
  set_target_properties(UpdateTest${_site} PROPERTIES PREFIX "" SUFFIX ".ipm"
    LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY}/update-plugins)
endforeach()
target_compile_definitions(UpdateTestPubMed PRIVATE TEST_PLUGIN_ID="{1B1599E9-53A9-49fa-923A-090C190123F1}")
target_compile_definitions(UpdateTestCnki PRIVATE TEST_PLUGIN_ID="{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}")
target_compile_definitions(UpdateTestWanfang PRIVATE TEST_PLUGIN_ID="{B875E263-B966-4ce1-AA8F-1BF17DDF898D}")
target_compile_definitions(UpdateTestPerioscan PRIVATE TEST_PLUGIN_ID="{B875E263-B966-4ce1-AA8F-1BF17DDF898E}")
add_custom_target(update_test_plugins DEPENDS UpdateTestPubMed UpdateTestCnki UpdateTestWanfang UpdateTestPerioscan)

folivex_add_test(NAME update_gui_tests
  SOURCES ${_update}/tests/UpdateBackworkTest.cpp
          ${_update}/tests/DownloadRepeatResultTest.cpp
          ${_update}/tests/UpdateTestSupport.cpp
          ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_services_ui folivex_library_ui folivex_tools_ui FolIO_ui folivex_test_support PkgConfig::SQLITE3
  LABELS gui)
target_compile_definitions(update_gui_tests PRIVATE
  UPDATE_TEST_PLUGIN_DIR="${FOLIVEX_TEST_OUTPUT_DIRECTORY}/update-plugins")
add_dependencies(update_gui_tests update_test_plugins)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies update_gui_tests folio_user_template folivex_data)
