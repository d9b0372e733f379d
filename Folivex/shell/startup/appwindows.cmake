# The application's own small windows: the first-run guide, the welcome
# window and the tray icon. Their decisions are logic (folivex_shell, tested
# without a display); the windows showing them are in folivex_shell_ui.
target_sources(folivex_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TrayIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WelcomeRotation.cpp
)
target_sources(folivex_shell_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GuideDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuideHtmlView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskBarNotifyArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WelcomeWindow.cpp
)
list(APPEND SHELL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/TrayIconTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WelcomeRotationTest.cpp
)
list(APPEND SHELL_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/GuideDlgTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TaskBarNotifyAreaTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WelcomeWindowTest.cpp
)
