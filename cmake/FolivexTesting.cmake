# folivex_add_test(NAME <name> SOURCES ... [LIBS ...] [LABELS gui|webview|dbus|net ...]
#                  [TIMEOUT <seconds>] [SHARDS <n>])
# One GoogleTest program per module, registered with CTest as a whole program.
# Labels: gui (opens windows: runs on an X display of its own, started by
# tests/support/own-display, so that programs ctest runs side by side never
# share a screen; the others run in a home of their own, started by
# tests/support/own-home), webview (its windows hold web views: each view brings
# WebKit's web and network processes, which load pages and run scripts
# beside the program), dbus (needs a session bus), net (starts a loopback
# HTTP server).
# SHARDS n registers the program n times, each running every n-th of its
# tests (GoogleTest's sharding), so that a long program's tests run side by
# side instead of one after another; the tests are named <name>_<i>of<n>.
enable_testing()
set(FOLIVEX_TEST_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# Test programs run in place too: what they write stays in the build tree.
file(WRITE ${FOLIVEX_TEST_OUTPUT_DIRECTORY}/folivex-in-place "")
# The tests' own code is built for debugging (-Og, debug info kept), the code
# under test as the build type says: optimising the large test bodies cost
# over half of a cold build's compiler time.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  set(FOLIVEX_TEST_CODE_FLAGS -Og)
endif()

# What a window test program costs while it runs, in ctest's processor
# slots, so that `ctest --parallel N` never starts more of them than N cores
# host: a window program, its X server and window manager; a web-view
# program besides them WebKit's web and network processes, which load and
# lay out pages at the same moments as the program waits for them.
set(FOLIVEX_GUI_TEST_PROCESSORS 2 CACHE STRING "ctest processor slots of a window test program")
set(FOLIVEX_WEBVIEW_TEST_PROCESSORS 3 CACHE STRING "ctest processor slots of a web-view test program")

function(folivex_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} folivex_test_main)
  target_compile_options(${T_NAME} PRIVATE ${FOLIVEX_TEST_CODE_FLAGS})
  if("gui" IN_LIST T_LABELS)
    target_link_libraries(${T_NAME} PRIVATE folivex_test_gui)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # A window test's wait that runs out (tests/support/EventWait.h: four
  # minutes) says what it saw before ctest ends the program.
  if("gui" IN_LIST T_LABELS AND T_TIMEOUT LESS 900)
    set(T_TIMEOUT 900)
  endif()
  set(_processors 1)
  if("webview" IN_LIST T_LABELS)
    set(_processors ${FOLIVEX_WEBVIEW_TEST_PROCESSORS})
  elseif("gui" IN_LIST T_LABELS)
    set(_processors ${FOLIVEX_GUI_TEST_PROCESSORS})
  endif()
  set(_environment "FOLIVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};FOLIVEX_BUILD_HOME=${FOLIVEX_PROGRAM_FOLDER};FOLIVEX_CORPUS=${CMAKE_SOURCE_DIR}/../shared/corpus")
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  foreach(_shard RANGE 1 ${T_SHARDS})
    set(_name ${T_NAME})
    set(_shard_environment)
    if(T_SHARDS GREATER 1)
      set(_name ${T_NAME}_${_shard}of${T_SHARDS})
      math(EXPR _index "${_shard} - 1")
      set(_shard_environment ";GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${_index}")
    endif()
    if("gui" IN_LIST T_LABELS)
      add_test(NAME ${_name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-display $<TARGET_FILE:${T_NAME}>)
    else()
      add_test(NAME ${_name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-home $<TARGET_FILE:${T_NAME}>)
    endif()
    set_tests_properties(${_name} PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      PROCESSORS ${_processors}
      ENVIRONMENT "${_environment}${_shard_environment}")
    if(T_LABELS)
      set_tests_properties(${_name} PROPERTIES LABELS "${T_LABELS}")
    endif()
  endforeach()
endfunction()
