# Background-task windows and notices: the task tip, the start box and the
# corner notices. Their layout and hit tests are logic (folivex_shell); the
# windows are in folivex_shell_ui.
target_sources(folivex_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BackworkTipLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopupNoticeLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameTasks.cpp
)
target_sources(folivex_shell_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BackworkTip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopupNotice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkTipBox.cpp
)
list(APPEND SHELL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/BackworkTipLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PopupNoticeLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MainFrameTasksTest.cpp
)
list(APPEND SHELL_TEST_LIBS folivex_backup_test_support)
# The task tip minimised to a notification area the test runs itself.
pkg_check_modules(FOLIVEX_TEST_XTST REQUIRED IMPORTED_TARGET x11 xtst)
# A program of their own, run alone and once per window kind: the tests
# take screenshots of the screen's corner, where the windows of other tests
# (and, without a window manager, what they leave behind) would show instead.
folivex_add_test(NAME task_windows_gui_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PopupNoticeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/BackworkTipTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SystemTray.cpp
  LIBS folivex_shell_ui folivex_test_support PkgConfig::FOLIVEX_TEST_XTST
  LABELS gui)
add_dependencies(task_windows_gui_tests folivex_data)
get_test_property(task_windows_gui_tests ENVIRONMENT _task_windows_env)
add_test(NAME task_notice_gui_tests COMMAND task_windows_gui_tests)
set_tests_properties(task_windows_gui_tests PROPERTIES RUN_SERIAL TRUE
  ENVIRONMENT "${_task_windows_env};GTEST_FILTER=BackworkTip*")
set_tests_properties(task_notice_gui_tests PROPERTIES RUN_SERIAL TRUE TIMEOUT 900 LABELS gui
  ENVIRONMENT "${_task_windows_env};GTEST_FILTER=PopupNotice*")
