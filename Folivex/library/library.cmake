# Literature library: folivex_library holds the record set, the show requests
# and the list and tree logic (tested without a display); folivex_library_ui
# holds the list and tree windows.
add_library(folivex_library STATIC)
target_include_directories(folivex_library PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_library PUBLIC folivex_core FolIO)

add_library(folivex_library_ui STATIC)
target_link_libraries(folivex_library_ui PUBLIC folivex_library platform_ui Folivex::wxgui)
# The list's and the tree's commands use the toolkit's wait box and message
# boxes.
target_link_libraries(folivex_library_ui PUBLIC folivex_ui_ui)
# The full-text request windows are reached through the services' hooks.
target_link_libraries(folivex_library_ui PUBLIC folivex_services)

set(LIBRARY_TEST_SOURCES)
set(LIBRARY_TEST_LIBS folivex_library folivex_test_support)
set(LIBRARY_GUI_TEST_SOURCES)
# The tree's tests open the tools' local search through the hooks, as the
# program does.
set(LIBRARY_GUI_TEST_LIBS folivex_library_ui folivex_tools_ui FolIO_ui folivex_test_support)

include(${CMAKE_CURRENT_LIST_DIR}/records/records.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/views/views.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/folders/foldercmds.cmake OPTIONAL)

foreach(_lib folivex_library folivex_library_ui)
  get_target_property(_srcs ${_lib} SOURCES)
  if(NOT _srcs)
    target_sources(${_lib} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
endforeach()

if(LIBRARY_TEST_SOURCES)
  folivex_add_test(NAME library_tests SOURCES ${LIBRARY_TEST_SOURCES} LIBS ${LIBRARY_TEST_LIBS})
endif()
if(LIBRARY_GUI_TEST_SOURCES)
  folivex_add_test(NAME library_gui_tests SOURCES ${LIBRARY_GUI_TEST_SOURCES} LIBS ${LIBRARY_GUI_TEST_LIBS} LABELS gui)
endif()
