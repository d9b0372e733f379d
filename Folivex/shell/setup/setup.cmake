# The settings window with its pages. Their
# decisions are logic in folivex_shell (tested without a display); the windows
# are in folivex_shell_ui.
set(_setup ${CMAKE_CURRENT_LIST_DIR})
target_sources(folivex_shell PRIVATE
  ${_setup}/DesktopShortcuts.cpp
  ${_setup}/SetupFontSets.cpp
  ${_setup}/SetupPageRules.cpp
  ${_setup}/SetupPageTable.cpp
  ${_setup}/TypeSizeTable.cpp
  ${_setup}/UpdateSchedule.cpp
)
# The user paths' test asks every module that names a user file, the shared
# settings' store among them.
pkg_check_modules(SETUP_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
folivex_add_test(NAME setup_tests
  SOURCES ${_setup}/tests/SetupRulesTest.cpp ${_setup}/tests/UserPathsTest.cpp
  LIBS folivex_shell folatupd_core wordbridge64_core folivex_test_support PkgConfig::SETUP_JSONCPP)
target_sources(folivex_shell_ui PRIVATE
  ${_setup}/ColorLabel.cpp
  ${_setup}/SetupColorDlg.cpp
  ${_setup}/SetupDlg.cpp
  ${_setup}/SetupFolderDlg.cpp
  ${_setup}/SetupFontDlg.cpp
  ${_setup}/SetupListDlg.cpp
  ${_setup}/SetupNormalDlg.cpp
  ${_setup}/SetupPluginDlg.cpp
  ${_setup}/SetupProxyDlg.cpp
  ${_setup}/SetupReadMarkDlg.cpp
  ${_setup}/SetupUpdateDlg.cpp
  ${_setup}/TabPageReadMarkDlg.cpp
  ${_setup}/TabPageReadTimeDlg.cpp
)
# The screenshots are drawn by the toolkit itself, off the shared display.
pkg_check_modules(SETUP_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
folivex_add_test(NAME setup_gui_tests
  SOURCES ${_setup}/tests/SetupDlgTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::SETUP_GTK LABELS gui)
