# The window toolkit every subsystem shares: message, exception and wait
# boxes, the splitter, command ids and routing, the external opener, the
# ribbon theme, the banner and tip windows, the report list's painting, the
# attribute pages, the password dialogs and the small controls. What they
# decide is logic in folivex_ui (tested without a display); the windows are
# in folivex_ui_ui. Both depend on folivex_core and below only.
set(_ui ${CMAKE_CURRENT_LIST_DIR})

add_library(folivex_ui STATIC
  ${_ui}/AdItems.cpp
  ${_ui}/BitmapRegion.cpp
  ${_ui}/CommandRouting.cpp
  ${_ui}/EngineProblems.cpp
  ${_ui}/ExternalOpener.cpp
  ${_ui}/FadeSchedule.cpp
  ${_ui}/FeatureTips.cpp
  ${_ui}/MessageBoxLogic.cpp
  ${_ui}/ProgramFileLookup.cpp
  ${_ui}/QueryCancel.cpp
  ${_ui}/ReportListPaintManager.cpp
  ${_ui}/RibbonTheme.cpp
  ${_ui}/RightBanner.cpp
  ${_ui}/SplitterWndLayout.cpp
  ${_ui}/controls/CheckComboModel.cpp
  ${_ui}/controls/ControlRules.cpp
  ${_ui}/controls/FeedLabelEdit.cpp
  ${_ui}/controls/FileEditRules.cpp
  ${_ui}/controls/FmtPrintChoice.cpp
)
target_include_directories(folivex_ui PUBLIC ${CMAKE_SOURCE_DIR})
# The external opener asks the desktop's handlers (GIO, the file manager on
# the session bus).
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(folivex_ui PUBLIC folivex_core PRIVATE PkgConfig::GIO PkgConfig::SDBUSCPP)

add_library(folivex_ui_ui STATIC
  ${_ui}/AdWnd.cpp
  ${_ui}/AssertTrace.cpp
  ${_ui}/AttribPage.cpp
  ${_ui}/BitmapHandling.cpp
  ${_ui}/CaptureMenu.cpp
  ${_ui}/CheckDBPasswordDlg.cpp
  ${_ui}/CommandStateWatch.cpp
  ${_ui}/ContainView.cpp
  ${_ui}/DatabasePassword_p.cpp
  ${_ui}/DialogCentring.cpp
  ${_ui}/EventPump.cpp
  ${_ui}/ExceptionBox.cpp
  ${_ui}/FaderWnd.cpp
  ${_ui}/FontFaces.cpp
  ${_ui}/LiFolderSheet.cpp
  ${_ui}/MessageBox.cpp
  ${_ui}/ModalDialogCount.cpp
  ${_ui}/ModifyDBPasswordDlg.cpp
  ${_ui}/PlaceholderPage.cpp
  ${_ui}/PaintOver.cpp
  ${_ui}/ReportColours.cpp
  ${_ui}/RightAdWnd.cpp
  ${_ui}/SetDBPasswordDlg.cpp
  ${_ui}/SetupPage.cpp
  ${_ui}/SplitterWnd.cpp
  ${_ui}/StockButtonLabels.cpp
  ${_ui}/ChooserTitles.cpp
  ${_ui}/ToolkitTexts.cpp
  ${_ui}/AffirmativeDefault.cpp
  ${_ui}/TipWnd.cpp
  ${_ui}/ToolbarItemRect.cpp
  ${_ui}/WaitBox.cpp
  ${_ui}/WaitBoxRunner.cpp
  ${_ui}/WindowBackdrop.cpp
  ${_ui}/controls/CheckComboBox.cpp
  ${_ui}/controls/CustomizeToolBar.cpp
  ${_ui}/controls/DateBox.cpp
  ${_ui}/controls/DragDropListCtrl.cpp
  ${_ui}/controls/EditItem.cpp
  ${_ui}/controls/FeedLabelEditor.cpp
  ${_ui}/controls/FileEditCtrl.cpp
  ${_ui}/controls/FmtPrintDialog.cpp
  ${_ui}/controls/GenSetupPageDlg.cpp
  ${_ui}/controls/GradientProgressCtrl.cpp
  ${_ui}/controls/HyperLink.cpp
  ${_ui}/controls/ImageDataObject.cpp
  ${_ui}/controls/Label.cpp
  ${_ui}/controls/NumEdit.cpp
  ${_ui}/controls/XTabCtrl.cpp
)
# The rich-text editor (pictures in notes) and the HTML and XML parts are
# wxWidgets libraries of their own.
find_library(FOLIVEX_WX_RICHTEXT_LIBRARY NAMES wx_gtk3u_richtext-3.2 REQUIRED)
find_library(FOLIVEX_WX_HTML_LIBRARY NAMES wx_gtk3u_html-3.2 REQUIRED)
find_library(FOLIVEX_WX_XML_LIBRARY NAMES wx_baseu_xml-3.2 REQUIRED)
# Font boxes ask the system's font configuration which face it takes for
# Chinese text; a toolbar item's place is asked of the toolkit's own bar.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(UI_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(folivex_ui_ui PUBLIC folivex_ui src_ui platform_ui Folivex::wxgui ${FOLIVEX_WX_RICHTEXT_LIBRARY}
  ${FOLIVEX_WX_HTML_LIBRARY} ${FOLIVEX_WX_XML_LIBRARY} PRIVATE PkgConfig::SDBUSCPP PkgConfig::FONTCONFIG PkgConfig::UI_GTK)
# The capture entries of the browser views' context menus read the shown
# page; their header names the browser's own types.
pkg_check_modules(UI_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
target_link_libraries(folivex_ui_ui PUBLIC folie_live PkgConfig::UI_WEBKIT)

folivex_add_test(NAME ui_tests
  SOURCES
    ${_ui}/tests/AdItemsTest.cpp
    ${_ui}/tests/BitmapRegionTest.cpp
    ${_ui}/tests/CommandRoutingTest.cpp
    ${_ui}/tests/EngineProblemsTest.cpp
    ${_ui}/tests/ExternalOpenerTest.cpp
    ${_ui}/tests/FeatureTipsTest.cpp
    ${_ui}/tests/MessageBoxLogicTest.cpp
    ${_ui}/tests/PaintManagerTest.cpp
    ${_ui}/tests/ProgramFileLookupTest.cpp
    ${_ui}/tests/QueryCancelTest.cpp
    ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
    ${_ui}/tests/SplitterWndLayoutTest.cpp
    ${_ui}/controls/tests/ControlRulesTest.cpp
  LIBS folivex_ui folivex_test_support)

pkg_check_modules(UI_TEST_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
folivex_add_test(NAME ui_gui_tests
  SOURCES
    ${_ui}/tests/AdWndTest.cpp
    ${_ui}/tests/AffirmativeDefaultTest.cpp
    ${_ui}/tests/BitmapHandlingTest.cpp
    ${_ui}/tests/ChooserTitlesTest.cpp
    ${_ui}/tests/DialogCentringTest.cpp
    ${_ui}/tests/EventPumpTest.cpp
    ${_ui}/tests/FontFacesTest.cpp
    ${_ui}/tests/MessageBoxTest.cpp
    ${_ui}/tests/SplitterWndTest.cpp
    ${_ui}/tests/WaitBoxTest.cpp
    ${_ui}/controls/tests/ControlsTest.cpp
  LIBS folivex_ui_ui FolIO_ui folivex_test_support PkgConfig::UI_TEST_GTK PkgConfig::FONTCONFIG LABELS gui)
