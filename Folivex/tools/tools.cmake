# Library tools (local search, duplicates and class labels, batch edit and
# literature types, statistics): folivex_tools holds their logic (tested
# without a display); folivex_tools_ui holds their dialogs and views, which
# the main frame opens and which use the toolkit's windows and the library's
# logic.
add_library(folivex_tools STATIC)
target_include_directories(folivex_tools PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_tools PUBLIC folivex_library folivex_core folivex_ui FolIO)

add_library(folivex_tools_ui STATIC)
target_link_libraries(folivex_tools_ui PUBLIC folivex_tools folivex_ui_ui FolIO_ui platform_ui Folivex::wxgui)

set(TOOLS_TEST_SOURCES)
set(TOOLS_TEST_LIBS folivex_tools folivex_test_support)
set(TOOLS_GUI_TEST_SOURCES)
set(TOOLS_GUI_TEST_LIBS folivex_tools_ui folivex_library_ui folivex_test_support)

include(${CMAKE_CURRENT_LIST_DIR}/search/localsearch.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/duplicates/duplicates.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/labels/classlabels.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/batch/batchedit.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/types/types.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/statistics/statistics.cmake OPTIONAL)

foreach(_lib folivex_tools folivex_tools_ui)
  get_target_property(_srcs ${_lib} SOURCES)
  if(NOT _srcs)
    target_sources(${_lib} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
endforeach()

if(TOOLS_TEST_SOURCES)
  folivex_add_test(NAME tools_tests SOURCES ${TOOLS_TEST_SOURCES} LIBS ${TOOLS_TEST_LIBS})
endif()
if(TOOLS_GUI_TEST_SOURCES)
  folivex_add_test(NAME tools_gui_tests SOURCES ${TOOLS_GUI_TEST_SOURCES} LIBS ${TOOLS_GUI_TEST_LIBS} LABELS gui
                   TIMEOUT 600)
endif()
