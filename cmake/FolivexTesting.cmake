# folivex_add_test(NAME <name> SOURCES ... [LIBS ...] [LABELS gui|dbus|net ...])
# One GoogleTest program per module, registered with CTest as a whole program.
# Labels: gui (opens windows: runs on an X display of its own, started by
# tests/support/own-display, so that programs ctest runs side by side never
# share a screen), dbus (needs a session bus), net (starts a loopback HTTP
# server).
enable_testing()
set(FOLIVEX_TEST_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# The tests' own code is built for debugging (-Og, debug info kept), the code
# under test as the build type says: optimising the large test bodies cost
# over half of a cold build's compiler time.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  set(FOLIVEX_TEST_CODE_FLAGS -Og)
endif()

function(folivex_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_TEST_OUTPUT_DIRECTORY})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} folivex_test_main)
  target_compile_options(${T_NAME} PRIVATE ${FOLIVEX_TEST_CODE_FLAGS})
  if("gui" IN_LIST T_LABELS)
    target_link_libraries(${T_NAME} PRIVATE folivex_test_gui)
  endif()
  if("gui" IN_LIST T_LABELS)
    add_test(NAME ${T_NAME} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-display $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "FOLIVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};FOLIVEX_BUILD_HOME=${FOLIVEX_PROGRAM_FOLDER};FOLIVEX_CORPUS=${CMAKE_SOURCE_DIR}/../shared/corpus")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
