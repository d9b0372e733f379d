# libFuzzer targets (fuzz/). With FOLIVEX_FUZZ (clang only) they fuzz, and
# every library is instrumented with ASan + UBSan. Without it (the normal
# build, CI) each target is a plain program that feeds its seeds to the
# target once (cmake/FuzzSeedRunner.cpp), registered as the test
# fuzz_<name>_seeds: a target that stops linking or a seed that crashes
# fails CI.
option(FOLIVEX_FUZZ "Build the libFuzzer targets under fuzz/ (clang only)" OFF)

if(FOLIVEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FOLIVEX_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Coverage instrumentation for all code; the fuzzer's main only for targets.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()
if(NOT FOLIVEX_FUZZ)
  # The seed runner's main, compiled once for all the targets.
  add_library(folivex_fuzz_seed_runner OBJECT ${CMAKE_CURRENT_LIST_DIR}/FuzzSeedRunner.cpp)
endif()
# libFuzzer's header-only FuzzedDataProvider for targets built by gcc, on its
# own: clang's include folder would bring clang's C headers with it.
file(GLOB _fuzzer_headers /usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h)
if(_fuzzer_headers)
  list(GET _fuzzer_headers 0 _fuzzer_header)
  set(FOLIVEX_FUZZER_INCLUDE_DIR ${CMAKE_BINARY_DIR}/fuzzer-include)
  configure_file(${_fuzzer_header} ${FOLIVEX_FUZZER_INCLUDE_DIR}/fuzzer/FuzzedDataProvider.h COPYONLY)
endif()

# folivex_add_fuzzer(NAME <name> SOURCES ... [LIBS ...] [DICT <file>] [SEEDS <dir> ...])
# Builds fuzz_<name>; scripts/fuzz reads the dictionary and seed folders from
# the generated fuzz/<name>.args file.
function(folivex_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;DICT" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(FOLIVEX_FUZZ)
    add_executable(fuzz_${F_NAME} ${F_SOURCES})
    target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers fuzz_${F_NAME})
  else()
    add_executable(fuzz_${F_NAME} ${F_SOURCES})
    target_link_libraries(fuzz_${F_NAME} PRIVATE folivex_fuzz_seed_runner)
    target_compile_options(fuzz_${F_NAME} PRIVATE ${FOLIVEX_TEST_CODE_FLAGS})
    if(FOLIVEX_FUZZER_INCLUDE_DIR)
      target_include_directories(fuzz_${F_NAME} SYSTEM PRIVATE ${FOLIVEX_FUZZER_INCLUDE_DIR})
    endif()
    add_test(NAME fuzz_${F_NAME}_seeds COMMAND fuzz_${F_NAME} ${F_SEEDS})
    set_tests_properties(fuzz_${F_NAME}_seeds PROPERTIES LABELS fuzz TIMEOUT 300
      ENVIRONMENT "FOLIVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};FOLIVEX_CORPUS=${CMAKE_SOURCE_DIR}/../shared/corpus")
  endif()
  target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(fuzz_${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(_args "")
  if(F_DICT)
    string(APPEND _args "-dict=${F_DICT}\n")
  endif()
  foreach(_seed IN LISTS F_SEEDS)
    string(APPEND _args "SEED ${_seed}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${F_NAME}.args "${_args}")
endfunction()

# The targets' seed runs keep what they write (the trace log) beside them,
# as the tests' programs do, not in the user's folders.
file(WRITE ${CMAKE_BINARY_DIR}/fuzz/folivex-in-place "")
