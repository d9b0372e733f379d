# libFuzzer targets (fuzz/). Off by default and never part of CI: they need
# clang, and every library is instrumented with ASan + UBSan when they are on.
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

# folivex_add_fuzzer(NAME <name> SOURCES ... [LIBS ...] [DICT <file>] [SEEDS <dir> ...])
# Builds fuzz_<name>; scripts/fuzz reads the dictionary and seed folders from
# the generated fuzz/<name>.args file.
function(folivex_add_fuzzer)
  if(NOT FOLIVEX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME;DICT" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(fuzz_${F_NAME} ${F_SOURCES})
  target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers fuzz_${F_NAME})
  set(_args "")
  if(F_DICT)
    string(APPEND _args "-dict=${F_DICT}\n")
  endif()
  foreach(_seed IN LISTS F_SEEDS)
    string(APPEND _args "SEED ${_seed}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${F_NAME}.args "${_args}")
endfunction()
