# Shared controls of the shell: the message box, the wait box, the splash,
# the first-run guide, the banner, picture and window-effect helpers and the
# tray icon. Their decisions are logic (folivex_shell, tested without a
# display); the windows showing them are in folivex_shell_ui.
target_sources(folivex_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapRegion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FadeSchedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBoxLogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramFileLookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WelcomeRotation.cpp
)
target_sources(folivex_shell_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapHandling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventPump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExceptionBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FaderWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuideDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuideHtmlView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalDialogCount.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskBarNotifyArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaitBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WelcomeWindow.cpp
)
list(APPEND SHELL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/AdItemsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/BitmapRegionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MessageBoxLogicTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TrayIconTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ProgramFileLookupTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WelcomeRotationTest.cpp
)
list(APPEND SHELL_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/AdWndTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/BitmapHandlingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EventPumpTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/GuideDlgTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MessageBoxTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TaskBarNotifyAreaTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WaitBoxTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WelcomeWindowTest.cpp
)
