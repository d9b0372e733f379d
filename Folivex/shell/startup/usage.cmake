# Auto-update rows of the default database at start, the usage-statistics
# run at close, and the feature and hover tips.
target_sources(folivex_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FolivexAppUpdateTasks.cpp
)

target_sources(folivex_shell_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameTips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TipDlg.cpp
)

# Both auto-update task kinds' plug-ins, for the tests only.
add_library(UpdateTaskPlugins MODULE ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateTaskPlugins.cpp)
target_include_directories(UpdateTaskPlugins PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(UpdateTaskPlugins PRIVATE platform)
set_target_properties(UpdateTaskPlugins PROPERTIES PREFIX "" SUFFIX ".ipm"
  LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY}/plugins)

list(APPEND SHELL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateTasksTest.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/UpdateTasksTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "UPDATE_TASK_PLUGINS=\"$<TARGET_FILE:UpdateTaskPlugins>\"")
cmake_language(DEFER CALL add_dependencies shell_tests UpdateTaskPlugins)
# The tip tests see what the display showed when a tip was mapped.
list(APPEND SHELL_GUI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FeatureTipsWindowTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/MapRecorder.cpp
)
