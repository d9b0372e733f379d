# The application object, the ribbon main frame and its panes. What they
# decide (command routing, the ribbon's contents, placement, pane sizes, the
# stored view state, the command line and the start-up files) is logic in
# folivex_shell; the windows are in folivex_shell_ui; the Folivex program
# runs the application object.
target_sources(folivex_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolivexAppCommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolivexAppFirstRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolivexAppFolders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolivexAppSplash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LeftViewBanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameViewState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RibbonLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameCommandRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuickAccessEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchComponents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiblingPrograms.cpp
)

# The ribbon is a wxWidgets library of its own.
find_library(FOLIVEX_WX_RIBBON_LIBRARY NAMES wx_gtk3u_ribbon-3.2 REQUIRED)
target_sources(folivex_shell_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolivexApp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandedFileImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LeftView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuickAccessDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RibbonBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RibbonIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RibbonPaintManagerEx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RibbonQuickAccessBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RightView.cpp
)
# The engine's dialogs (folder chooser, filters, formats) are created by class
# id only: the program links their library so that it loads and registers them.
target_link_libraries(folivex_shell_ui PUBLIC FolIO_ui ${FOLIVEX_WX_RIBBON_LIBRARY})

add_executable(Folivex ${CMAKE_CURRENT_LIST_DIR}/FolivexAppMain.cpp)
target_link_libraries(Folivex PRIVATE folivex_shell_ui)
# The program runs in place only with its data files, which the data folder
# (added after this one) makes; the start-up test runs on a copy of them.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL add_dependencies Folivex folivex_sysdata folio_user_template)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies shell_gui_tests Folivex)

list(APPEND SHELL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/AppCommandLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/AppSplashTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FrameCommandRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FrameKeysTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MainFramePanesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MainFramePlacementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MainFrameRibbonLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MainFrameViewStateTest.cpp
)
# The start-up tests run under a window manager of their own (openbox),
# whose stacking they read through Xlib.
pkg_check_modules(FOLIVEX_TEST_X11 REQUIRED IMPORTED_TARGET x11 gtk+-3.0)
list(APPEND SHELL_GUI_TEST_LIBS PkgConfig::FOLIVEX_TEST_X11)
list(APPEND SHELL_GUI_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/AppRestartPlacementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FeedTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RibbonGroupPopupTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RibbonPaintTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SearchOrderSettingsTest.cpp
)

# The online search in the whole program, a program of its own beside the
# start-up tests; the engine's test plug-in stands in for CNKI.
folivex_add_test(NAME frame_onlinesearch_gui_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/OnlineSearchPageTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview)
# The browser search's window test evaluates script in its web views.
pkg_check_modules(ONLINESEARCH_TEST_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
target_link_libraries(frame_onlinesearch_gui_tests PRIVATE PkgConfig::ONLINESEARCH_TEST_WEBKIT)
target_compile_definitions(frame_onlinesearch_gui_tests PRIVATE ONLINE_SEARCH_CNKI="$<TARGET_FILE:OnlineSearchCnki>")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_onlinesearch_gui_tests
  Folivex OnlineSearchCnki folio_user_template folivex_data)

# The Perioscan page in the whole program, with the plug-in's own site
# driver against the fixture site on 127.0.0.1.
folivex_add_test(NAME frame_perioscan_gui_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PerioscanProgramTest.cpp
  LIBS folivex_shell_ui perioscan_fixture_site folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview net
  TIMEOUT 600)
target_compile_definitions(frame_perioscan_gui_tests PRIVATE PERIOSCAN_PLUGIN="$<TARGET_FILE:Perioscan>")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_perioscan_gui_tests
  Folivex Perioscan folio_user_template folivex_data)

# The literature page's results in the whole program (an import, the
# attachments tab, a new record) and its folder tree and list after a start,
# a program of its own under openbox.
folivex_add_test(NAME frame_library_gui_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LibraryResultsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FolderTreeAndListTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_library_gui_tests
  Folivex folio_user_template folivex_data)
# The tests that type real keys into a text box run each in a process of
# its own: after an earlier start of the program in the same test process,
# the keys typed into the box did not reach it.
set(_library_alone
  "quick_search:LibraryResultsTest.KeysTypedAfterAClickReachTheQuickSearchBox")
get_test_property(frame_library_gui_tests ENVIRONMENT _library_environment)
set(_library_others)
foreach(_entry IN LISTS _library_alone)
  string(REPLACE ":" ";" _parts "${_entry}")
  list(GET _parts 0 _suffix)
  list(GET _parts 1 _test)
  string(APPEND _library_others ":${_test}")
  add_test(NAME frame_library_${_suffix}_gui_tests
    COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-display $<TARGET_FILE:frame_library_gui_tests>)
  set_tests_properties(frame_library_${_suffix}_gui_tests PROPERTIES
    TIMEOUT 900 PROCESSORS ${FOLIVEX_WEBVIEW_TEST_PROCESSORS} LABELS "gui;webview"
    ENVIRONMENT "${_library_environment};GTEST_FILTER=${_test}")
endforeach()
string(SUBSTRING "${_library_others}" 1 -1 _library_others)
set_property(TEST frame_library_gui_tests APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${_library_others}")

# A changed note on the ways out of the whole program and of its database
# (Alt+F4, 打开数据库), and the note dialog and the notes tab each on its
# own record while real clicks move the list, under openbox; the note left
# in the file is read with SQLite.
folivex_add_test(NAME frame_note_leave_gui_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/NoteLeaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/NoteRecordTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11 PkgConfig::SQLITE3
  LABELS gui webview)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_note_leave_gui_tests
  Folivex folio_user_template folivex_data)

# Free full texts in the whole program, against a web server on the
# loopback, under openbox: the editor's one-link download and the
# background download of chosen records.
folivex_add_test(NAME frame_freefile_gui_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FreeFullTextProgramTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11
  LABELS gui webview net)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_freefile_gui_tests
  Folivex folio_user_template folivex_data)

# The browser search's imports in the whole program under openbox: a site's
# tab from the search tree, ticked records, the page's button, the notice
# and its link. A program of its own.
folivex_add_test(NAME frame_browser_import_gui_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/BrowserImportTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_X11 PkgConfig::ONLINESEARCH_TEST_WEBKIT
  LABELS gui webview)
target_compile_definitions(frame_browser_import_gui_tests PRIVATE ONLINE_SEARCH_PUBMED="$<TARGET_FILE:OnlineSearchPubMed>")
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies frame_browser_import_gui_tests
  Folivex OnlineSearchPubMed folio_user_template folivex_data)
