# Sources that many programs share (the tests' fixtures, the benchmarks'
# database generator) are compiled once, into a static library of their own:
# compiled into each program they cost a cold build as much again every time.
# A program keeps naming such a source among its own; after every program is
# defined, folivex_link_shared_sources() takes the source out of the program
# and links the library in its place.
set_property(GLOBAL PROPERTY FOLIVEX_SHARED_SOURCES "")

# folivex_shared_library(<name> SOURCES <files> LIBS <libraries> [TEST_CODE])
# TEST_CODE: compiled as the tests' own code (FOLIVEX_TEST_CODE_FLAGS).
function(folivex_shared_library NAME)
  cmake_parse_arguments(S "TEST_CODE" "" "SOURCES;LIBS" ${ARGN})
  add_library(${NAME} STATIC ${S_SOURCES})
  target_link_libraries(${NAME} PUBLIC ${S_LIBS})
  if(S_TEST_CODE)
    target_compile_options(${NAME} PRIVATE ${FOLIVEX_TEST_CODE_FLAGS})
  endif()
  foreach(_source ${S_SOURCES})
    set_property(GLOBAL APPEND PROPERTY FOLIVEX_SHARED_SOURCES "${_source}|${NAME}")
  endforeach()
endfunction()

function(_folivex_targets_below DIRECTORY RESULT)
  get_property(_targets DIRECTORY ${DIRECTORY} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirectories DIRECTORY ${DIRECTORY} PROPERTY SUBDIRECTORIES)
  foreach(_subdirectory ${_subdirectories})
    _folivex_targets_below(${_subdirectory} _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${RESULT} ${_targets} PARENT_SCOPE)
endfunction()

function(folivex_link_shared_sources)
  get_property(_shared GLOBAL PROPERTY FOLIVEX_SHARED_SOURCES)
  _folivex_targets_below(${CMAKE_SOURCE_DIR} _targets)
  # A program (a fuzz target, a test) that names a source of a static library
  # links the library in its place as well: in a unity build the library's
  # batch object that holds the source would meet the program's own copy.
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "STATIC_LIBRARY")
      get_target_property(_sources ${_target} SOURCES)
      get_target_property(_directory ${_target} SOURCE_DIR)
      foreach(_given ${_sources})
        cmake_path(ABSOLUTE_PATH _given BASE_DIRECTORY ${_directory} NORMALIZE OUTPUT_VARIABLE _source)
        if(NOT DEFINED "_library_of_${_source}")
          set("_library_of_${_source}" ${_target})
        endif()
      endforeach()
    endif()
  endforeach()
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_directory ${_target} SOURCE_DIR)
    set(_kept)
    set(_links)
    foreach(_given ${_sources})
      # Spelled as listed: relative to the target's folder, or with "..".
      cmake_path(ABSOLUTE_PATH _given BASE_DIRECTORY ${_directory} NORMALIZE OUTPUT_VARIABLE _source)
      set(_library)
      foreach(_pair ${_shared})
        string(REPLACE "|" ";" _pair "${_pair}")
        list(GET _pair 0 _shared_source)
        if(_source STREQUAL _shared_source)
          list(GET _pair 1 _library)
        endif()
      endforeach()
      if(NOT _library AND _type STREQUAL "EXECUTABLE" AND DEFINED "_library_of_${_source}")
        set(_library ${_library_of_${_source}})
      endif()
      if(_library AND NOT _library STREQUAL _target)
        list(APPEND _links ${_library})
      else()
        list(APPEND _kept ${_given})
      endif()
    endforeach()
    if(_links)
      list(REMOVE_DUPLICATES _links)
      set_property(TARGET ${_target} PROPERTY SOURCES ${_kept})
      target_link_libraries(${_target} PRIVATE ${_links})
    endif()
  endforeach()
endfunction()

pkg_check_modules(FOLIVEX_SHARED_X11 REQUIRED IMPORTED_TARGET x11 gtk+-3.0)
pkg_check_modules(FOLIVEX_SHARED_ZIP REQUIRED IMPORTED_TARGET libzip)

folivex_shared_library(folivex_sql_fixtures TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/FolIO/tests/SqlFixtures.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/tests/UserTableFixture.cpp
  LIBS FolIO folivex_test_support PkgConfig::SQLITE3)
folivex_shared_library(folivex_export_fixtures TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/FolIO/export/tests/StoredRecords.cpp
          ${CMAKE_SOURCE_DIR}/FolIO/export/tests/ExportTestFixture.cpp
  LIBS folivex_sql_fixtures)
folivex_shared_library(folivex_window_manager TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/tests/support/WindowManager.cpp
  LIBS folivex_test_support Folivex::wxgui PkgConfig::FOLIVEX_SHARED_X11)
folivex_shared_library(folivex_library_views_fixture TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/Folivex/library/views/tests/LibraryViewsFixture.cpp
  LIBS folivex_library_ui folivex_sql_fixtures Folivex::wxgui)
folivex_shared_library(folivex_bench_database
  SOURCES ${CMAKE_SOURCE_DIR}/bench/DatabaseGenerator.cpp
  LIBS FolIO)
folivex_shared_library(folivex_record_pane_fixture TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/Folivex/recordview/pane/tests/RecordPaneFixture.cpp
  LIBS folivex_recordview_ui folivex_library_views_fixture)
folivex_shared_library(folivex_page_test_support TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/Folivex/recordview/pages/tests/PageTestSupport.cpp
  LIBS folivex_recordview folivex_test_support PkgConfig::FOLIVEX_SHARED_ZIP)
folivex_shared_library(folivex_tools_database_fixture TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/Folivex/tools/tests/ToolsDatabaseFixture.cpp
  LIBS folivex_sql_fixtures)
folivex_shared_library(folivex_open_database_fixtures TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/Folivex/shell/database/tests/OpenDatabaseFixtures.cpp
  LIBS folivex_core folivex_test_support PkgConfig::SQLITE3)
folivex_shared_library(folivex_import_fixture TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/FolIO/importmanage/tests/ImportFixture.cpp
  LIBS FolIO folivex_test_support)
target_compile_definitions(folivex_import_fixture PRIVATE
  IMPORTMANAGE_TEST_PLUGIN="$<TARGET_FILE:TestPlugin>" IMPORTMANAGE_NO_PLUGINS="$<TARGET_FILE:NoPlugins>")
folivex_shared_library(folivex_perioscan_search_fixture TEST_CODE
  SOURCES ${CMAKE_SOURCE_DIR}/Perioscan/tests/SearchFixture.cpp
  LIBS perioscan_core folivex_test_support)
