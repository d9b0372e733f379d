# Application shell: folivex_shell holds the logic (single instance, database
# opening, start choice) and is tested without a display; folivex_shell_ui holds
# the windows; the Folivex program links both.
add_library(folivex_shell STATIC)
target_include_directories(folivex_shell PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_shell PUBLIC folivex_core)

add_library(folivex_shell_ui STATIC)
target_link_libraries(folivex_shell_ui PUBLIC folivex_shell platform_ui Folivex::wxgui)

set(SHELL_TEST_SOURCES)
set(SHELL_TEST_LIBS folivex_shell folivex_test_support)
set(SHELL_GUI_TEST_SOURCES)
set(SHELL_GUI_TEST_LIBS folivex_shell_ui folivex_test_support)

include(${CMAKE_CURRENT_LIST_DIR}/instance.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/opendb.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/frame.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/controls.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/tasks.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/feedengine.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/folderattrib.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/usage.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/opener.cmake OPTIONAL)

foreach(_lib folivex_shell folivex_shell_ui)
  get_target_property(_srcs ${_lib} SOURCES)
  if(NOT _srcs)
    target_sources(${_lib} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
endforeach()

if(NOT TARGET Folivex)
  add_executable(Folivex ${CMAKE_CURRENT_LIST_DIR}/FolivexApp.cpp)
  target_link_libraries(Folivex PRIVATE folivex_shell_ui)
endif()

if(SHELL_TEST_SOURCES)
  folivex_add_test(NAME shell_tests SOURCES ${SHELL_TEST_SOURCES} LIBS ${SHELL_TEST_LIBS})
endif()
if(SHELL_GUI_TEST_SOURCES)
  # The start-up runs six times under a window manager of its own.
  folivex_add_test(NAME shell_gui_tests SOURCES ${SHELL_GUI_TEST_SOURCES} LIBS ${SHELL_GUI_TEST_LIBS} LABELS gui
                   TIMEOUT 600)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/setup/setup.cmake)
