# The online services: folivex_services holds the service account and the
# clients of the services with their rules (tested without a display against
# a fake service on 127.0.0.1); folivex_services_ui holds their dialogs and
# views.
set(_services ${CMAKE_CURRENT_LIST_DIR})

add_library(folivex_services STATIC
  ${_services}/account/ServiceAccount.cpp
  ${_services}/appeal/AppealReply.cpp
  ${_services}/appeal/AppealDeal.cpp
  ${_services}/appeal/AppealList.cpp
  ${_services}/appeal/AppealRequest.cpp
  ${_services}/appeal/AppealInput.cpp
  ${_services}/AppealWindowHooks.cpp)
target_include_directories(folivex_services PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_services PUBLIC folivex_core folivex_onlinesearch FolIO src_common)
# The cloud backup: its protocol, its exchanges, and the work of its two
# background tasks.
target_sources(folivex_services PRIVATE
  ${_services}/backup/BackupProtocol.cpp
  ${_services}/backup/BackupService.cpp
  ${_services}/backup/BackupRequests.cpp
  ${_services}/backup/BackupThread.cpp
  ${_services}/backup/BackupTasks.cpp)
target_link_libraries(folivex_services PRIVATE PkgConfig::JSONCPP)

add_library(folivex_services_ui STATIC
  ${_services}/account/ServiceAccountDlg.cpp
  ${_services}/appeal/AppealListView.cpp
  ${_services}/appeal/FullReferDlg.cpp
  ${_services}/appeal/AppealInputDlg.cpp
  ${_services}/RegisterServiceWindows.cpp
  ${_services}/ListCellTip.cpp
  ${_services}/backup/BackupManagerDlg.cpp
  ${_services}/backup/BackupUploadDlg.cpp)
target_link_libraries(folivex_services_ui PUBLIC folivex_services folivex_ui_ui FolIO_ui platform_ui Folivex::wxgui)

# The fake full-text service that the tests of the services and of the whole
# program talk to.
add_library(folivex_services_test_support STATIC ${_services}/appeal/tests/FakeAppealService.cpp)
target_link_libraries(folivex_services_test_support PUBLIC folivex_test_support)

folivex_add_test(NAME services_tests
  SOURCES ${_services}/account/tests/ServiceAccountTest.cpp
          ${_services}/appeal/tests/AppealReplyTest.cpp
          ${_services}/appeal/tests/AppealDealTest.cpp
          ${_services}/appeal/tests/AppealListTest.cpp
          ${_services}/appeal/tests/AppealRequestTest.cpp
          ${_services}/appeal/tests/AppealInputRulesTest.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_services folivex_services_test_support folivex_test_support PkgConfig::SQLITE3
  LABELS net)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies services_tests folio_user_template)

# The search plug-ins that the request input asks for records, for the tests
# only: the engine's test plug-in with a search object without windows that
# stores records for PubMed ids and record links, under the ids of the
# PubMed and CNKI plug-ins (the Wanfang one stays missing).
foreach(_site PubMed Cnki)
  add_library(AppealSearch${_site} MODULE
    ${CMAKE_SOURCE_DIR}/FolIO/importmanage/testplugin/TestPlugin.cpp
    ${_services}/appeal/tests/AppealTestSearch.cpp)
  target_include_directories(AppealSearch${_site} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(AppealSearch${_site} PRIVATE platform)
  target_compile_definitions(AppealSearch${_site} PRIVATE TEST_PLUGIN_ONLINE_SEARCH)
  set_target_properties(AppealSearch${_site} PROPERTIES PREFIX "" SUFFIX ".ipm"
    LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY}/plugins)
endforeach()
target_compile_definitions(AppealSearchPubMed PRIVATE TEST_PLUGIN_ID="{1B1599E9-53A9-49fa-923A-090C190123F1}")
target_compile_definitions(AppealSearchCnki PRIVATE TEST_PLUGIN_ID="{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_appeal_gui_tests
  AppealSearchPubMed AppealSearchCnki)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL target_compile_definitions frame_appeal_gui_tests PRIVATE
  APPEAL_SEARCH_PUBMED="$<TARGET_FILE:AppealSearchPubMed>" APPEAL_SEARCH_CNKI="$<TARGET_FILE:AppealSearchCnki>")

# The fake cloud backup service, and the tests of the backup's protocol,
# exchanges and tasks against it; with the full-text service's fake beside
# it, the table of what the user reads when either service fails.
add_library(folivex_backup_test_support STATIC ${_services}/backup/tests/FakeBackupService.cpp)
target_link_libraries(folivex_backup_test_support PUBLIC folivex_services folivex_test_support PkgConfig::JSONCPP)

folivex_add_test(NAME backup_tests
  SOURCES ${_services}/backup/tests/BackupServiceTest.cpp
          ${_services}/backup/tests/BackupTasksTest.cpp
          ${_services}/tests/FailureTextsTest.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_services folivex_library folivex_backup_test_support folivex_services_test_support
       folivex_test_support PkgConfig::SQLITE3 PkgConfig::JSONCPP
  LABELS net)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies backup_tests folio_user_template folivex_data)

# The free full-text download: its run with the CNKI pass and the direct
# download, and its dialog, installed as the program's full-text download.
target_sources(folivex_services PRIVATE
  ${_services}/freefile/CnkiPage.cpp
  ${_services}/freefile/DownloadPdfDirect.cpp
  ${_services}/freefile/FreeFileRules.cpp
  ${_services}/freefile/PdfCrossReference.cpp
  ${_services}/freefile/WholePdf.cpp
  ${_services}/freefile/DownFreeFile.cpp)
pkg_check_modules(SERVICES_POPPLER REQUIRED IMPORTED_TARGET poppler-cpp)
# zlib: the cross-reference streams of a downloaded PDF.
target_link_libraries(folivex_services PRIVATE PkgConfig::SERVICES_POPPLER PkgConfig::ZLIB)
target_sources(folivex_services_ui PRIVATE ${_services}/freefile/DownFreeFileDlg.cpp)
folivex_add_test(NAME freefile_tests
  SOURCES ${_services}/freefile/tests/CnkiPageTest.cpp
          ${_services}/freefile/tests/FreeFileTestDownload.cpp
          ${_services}/freefile/tests/DownFreeFileTest.cpp
          ${_services}/freefile/tests/WholePdfTest.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_services folivex_test_support PkgConfig::SQLITE3
  LABELS net)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies freefile_tests folio_user_template)
folivex_add_test(NAME freefile_gui_tests
  SOURCES ${_services}/freefile/tests/DownFreeFileDlgTest.cpp
          ${_services}/freefile/tests/FreeFileTestDownload.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
  LIBS folivex_services_ui folivex_test_support PkgConfig::SQLITE3
  LABELS gui net)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies freefile_gui_tests folio_user_template)
include(${CMAKE_CURRENT_LIST_DIR}/update/update.cmake)
