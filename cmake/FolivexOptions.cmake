# Compiler settings shared by every target.
option(FOLIVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FOLIVEX_BUILD_BENCH "Build the Google Benchmark programs under bench/" ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra)
# Debug info in a .dwo file beside each object: the linker no longer copies
# and relocates it into every library and program, which was most of the
# time of linking the many test programs. The debugger finds the .dwo files
# in the build folder, where the objects name them; an installed program's
# debug info stays there as well.
option(FOLIVEX_SPLIT_DWARF "Keep the debug info in .dwo files beside the objects" ON)
if(FOLIVEX_SPLIT_DWARF AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
endif()
if(FOLIVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
