# The application on top of the ladder: folivex_shell holds the logic (single
# instance, database opening, start choice) and is tested without a display;
# folivex_shell_ui holds the application object, the main frame and its panes,
# which place every subsystem's windows; only the Folivex program links it.
add_library(folivex_shell STATIC)
target_include_directories(folivex_shell PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_shell PUBLIC folivex_ui folivex_core)
# The backup tasks' requests and thread, which the frame holds.
target_link_libraries(folivex_shell PUBLIC folivex_services)

add_library(folivex_shell_ui STATIC)
target_link_libraries(folivex_shell_ui PUBLIC folivex_shell folivex_library_ui folivex_recordview_ui folivex_tools_ui
  folivex_feedviews_ui folivex_onlinesearch_ui folivex_ui_ui platform_ui Folivex::wxgui)
target_link_libraries(folivex_shell_ui PUBLIC folivex_services_ui)
# The journal pages (期刊抢先读).
target_link_libraries(folivex_shell_ui PUBLIC folivex_journal_ui)

set(SHELL_TEST_SOURCES)
set(SHELL_TEST_LIBS folivex_shell folivex_test_support)
set(SHELL_GUI_TEST_SOURCES)
set(SHELL_GUI_TEST_LIBS folivex_shell_ui folivex_test_support)

include(${CMAKE_CURRENT_LIST_DIR}/startup/instance.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/database/opendb.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/frame/frame.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/startup/appwindows.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/tasks/tasks.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/startup/feedengine.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/startup/usage.cmake)

foreach(_lib folivex_shell folivex_shell_ui)
  get_target_property(_srcs ${_lib} SOURCES)
  if(NOT _srcs)
    target_sources(${_lib} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
endforeach()

if(SHELL_TEST_SOURCES)
  folivex_add_test(NAME shell_tests SOURCES ${SHELL_TEST_SOURCES} LIBS ${SHELL_TEST_LIBS})
endif()
if(SHELL_GUI_TEST_SOURCES)
  folivex_add_test(NAME shell_gui_tests SOURCES ${SHELL_GUI_TEST_SOURCES} LIBS ${SHELL_GUI_TEST_LIBS} LABELS gui webview
                   TIMEOUT 900 SHARDS 3)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/setup/setup.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/frame/frametests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/frame/updateservertests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/frame/webcapturetests.cmake)
