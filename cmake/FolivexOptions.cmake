# Compiler settings shared by every target.
option(FOLIVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FOLIVEX_BUILD_BENCH "Build the Google Benchmark programs under bench/" ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# LLVM's linker links a program with its debug info in a quarter of the CPU
# time the default linker takes; the default stays where it is missing.
option(FOLIVEX_LLD "Link with LLVM's linker (lld) where the compiler can use it" ON)
if(FOLIVEX_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld FOLIVEX_LINKER_LLD)
  if(FOLIVEX_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

add_compile_options(-Wall -Wextra)
if(FOLIVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
