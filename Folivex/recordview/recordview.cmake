# Record view and editing: folivex_recordview holds the "folivex" page scheme
# (requests, handler table, plain files, style-sheet rendering, feed and
# snapshot pages) and is tested without a display; folivex_recordview_ui
# holds what needs the window toolkit (the scheme's registration with the
# browser, file-type icons, thumbnails).
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

add_library(folivex_recordview STATIC)
target_include_directories(folivex_recordview PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(folivex_recordview PUBLIC folivex_core PkgConfig::LIBXSLT PRIVATE PkgConfig::LIBZIP)

add_library(folivex_recordview_ui STATIC)
target_link_libraries(folivex_recordview_ui PUBLIC folivex_recordview src_ui Folivex::wxgui)

set(RECORDVIEW_TEST_SOURCES)
set(RECORDVIEW_TEST_LIBS folivex_recordview folivex_test_support PkgConfig::LIBZIP)
set(RECORDVIEW_GUI_TEST_SOURCES)
set(RECORDVIEW_GUI_TEST_LIBS folivex_recordview_ui FolIO_ui folivex_test_support PkgConfig::LIBZIP PkgConfig::ZLIB)

include(${CMAKE_CURRENT_LIST_DIR}/pages/pages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/pages/pages_ui.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/translation/dictionary.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/pane/recordpane_ui.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/editor/editor.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/editor/editor_ui.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/attachments/adjunct.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/attachments/adjunct_ui.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/commands/editorcmds.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/commands/editorcmds_ui.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/notes/notes.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/notes/notes_ui.cmake OPTIONAL)

foreach(_lib folivex_recordview folivex_recordview_ui)
  get_target_property(_srcs ${_lib} SOURCES)
  if(NOT _srcs)
    target_sources(${_lib} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
endforeach()

if(RECORDVIEW_TEST_SOURCES)
  folivex_add_test(NAME recordview_tests SOURCES ${RECORDVIEW_TEST_SOURCES} LIBS ${RECORDVIEW_TEST_LIBS})
endif()
if(RECORDVIEW_GUI_TEST_SOURCES)
  # The window tests take pictures of pages through WebKit itself.
  pkg_check_modules(RECORDVIEW_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
  folivex_add_test(NAME recordview_gui_tests SOURCES ${RECORDVIEW_GUI_TEST_SOURCES}
                   LIBS ${RECORDVIEW_GUI_TEST_LIBS} PkgConfig::RECORDVIEW_WEBKIT LABELS gui webview
                   TIMEOUT 600 SHARDS 2)
endif()

# The style sheets the program ships beside itself (Folivex/Xslt), copied
# into the build's program folder.
file(GLOB FOLIVEX_XSLT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Folivex/Xslt/*.xslt)
set(_xslt_outputs)
foreach(_sheet IN LISTS FOLIVEX_XSLT_FILES)
  get_filename_component(_name ${_sheet} NAME)
  add_custom_command(OUTPUT ${FOLIVEX_PROGRAM_FOLDER}/Xslt/${_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${_sheet} ${FOLIVEX_PROGRAM_FOLDER}/Xslt/${_name}
    DEPENDS ${_sheet})
  list(APPEND _xslt_outputs ${FOLIVEX_PROGRAM_FOLDER}/Xslt/${_name})
endforeach()
add_custom_target(folivex_xslt ALL DEPENDS ${_xslt_outputs})
add_dependencies(folivex_recordview folivex_xslt)
