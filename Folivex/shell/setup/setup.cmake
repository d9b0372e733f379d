# The settings window with its pages, and the small shared controls. Their
# decisions are logic in folivex_shell (tested without a display); the windows
# are in folivex_shell_ui.
set(_setup ${CMAKE_CURRENT_LIST_DIR})
set(_controls ${CMAKE_CURRENT_LIST_DIR}/../controls)
target_sources(folivex_shell PRIVATE
  ${_setup}/DesktopShortcuts.cpp
  ${_setup}/SetupFontSets.cpp
  ${_setup}/SetupPageRules.cpp
  ${_setup}/SetupPageTable.cpp
  ${_setup}/TypeSizeTable.cpp
  ${_setup}/UpdateSchedule.cpp
  ${_controls}/CheckComboModel.cpp
  ${_controls}/ControlRules.cpp
  ${_controls}/FeedLabelEdit.cpp
  ${_controls}/FileEditRules.cpp
  ${_controls}/FmtPrintChoice.cpp
)
folivex_add_test(NAME setup_tests
  SOURCES ${_setup}/tests/SetupRulesTest.cpp ${_controls}/tests/ControlRulesTest.cpp
  LIBS folivex_shell folivex_test_support)
target_sources(folivex_shell_ui PRIVATE
  ${_setup}/ColorLabel.cpp
  ${_setup}/SetupColorDlg.cpp
  ${_setup}/SetupDlg.cpp
  ${_setup}/SetupFolderDlg.cpp
  ${_setup}/SetupFontDlg.cpp
  ${_setup}/SetupListDlg.cpp
  ${_setup}/SetupNormalDlg.cpp
  ${_setup}/SetupPage.cpp
  ${_setup}/SetupPluginDlg.cpp
  ${_setup}/SetupProxyDlg.cpp
  ${_setup}/SetupReadMarkDlg.cpp
  ${_setup}/SetupUpdateDlg.cpp
  ${_setup}/TabPageReadMarkDlg.cpp
  ${_setup}/TabPageReadTimeDlg.cpp
  ${_controls}/CheckComboBox.cpp
  ${_controls}/CustomizeToolBar.cpp
  ${_controls}/DragDropListCtrl.cpp
  ${_controls}/EditItem.cpp
  ${_controls}/FeedLabelEditor.cpp
  ${_controls}/FileEditCtrl.cpp
  ${_controls}/FmtPrintDialog.cpp
  ${_controls}/GenSetupPageDlg.cpp
  ${_controls}/GradientProgressCtrl.cpp
  ${_controls}/HyperLink.cpp
  ${_controls}/ImageDataObject.cpp
  ${_controls}/Label.cpp
  ${_controls}/NumEdit.cpp
  ${_controls}/XTabCtrl.cpp
)
# The rich-text editor (pictures in notes) is a wxWidgets library of its own.
find_library(FOLIVEX_WX_RICHTEXT_LIBRARY NAMES wx_gtk3u_richtext-3.2 REQUIRED)
find_library(FOLIVEX_WX_HTML_LIBRARY NAMES wx_gtk3u_html-3.2 REQUIRED)
find_library(FOLIVEX_WX_XML_LIBRARY NAMES wx_baseu_xml-3.2 REQUIRED)
target_link_libraries(folivex_shell_ui PUBLIC ${FOLIVEX_WX_RICHTEXT_LIBRARY} ${FOLIVEX_WX_HTML_LIBRARY}
  ${FOLIVEX_WX_XML_LIBRARY})
# The screenshots are drawn by the toolkit itself, off the shared display.
pkg_check_modules(SETUP_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
folivex_add_test(NAME setup_gui_tests
  SOURCES ${_setup}/tests/SetupDlgTest.cpp ${_controls}/tests/ControlsTest.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::SETUP_GTK LABELS gui)
