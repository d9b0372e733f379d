# Unity builds: each target's sources are compiled a batch at a time, one
# translation unit per batch. The wxWidgets, WebKit and test framework headers
# cost most of every compile with debug info; read once per batch they cost a
# fraction of what they cost once per source. Off, each source compiles alone
# (which also shows a source that leans on another one's includes).
#
# In a batch, what a source declares at file level is seen by the sources
# after it: file-local helpers need names of their own, and a source keeps
# its `using namespace` and macros from meeting another one's names.
option(FOLIVEX_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
if(FOLIVEX_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  # GCC takes a source included by a batch file for a header and warns about
  # each class of it that holds a type of the source's anonymous namespace;
  # every source is still a translation unit of its own in that respect.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# Sources that include the X11 headers compile alone: X11 defines macros
# (Success, None, Bool, Status, True, False) that break the sources after
# them in a batch.
function(folivex_compile_x11_users_alone)
  if(NOT FOLIVEX_UNITY_BUILD)
    return()
  endif()
  _folivex_targets_below(${CMAKE_SOURCE_DIR} _targets)
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_directory ${_target} SOURCE_DIR)
    foreach(_given ${_sources})
      cmake_path(ABSOLUTE_PATH _given BASE_DIRECTORY ${_directory} NORMALIZE OUTPUT_VARIABLE _source)
      if(NOT _source MATCHES "\\.cpp$" OR NOT EXISTS ${_source})
        continue()
      endif()
      file(STRINGS ${_source} _x11 REGEX "^#include <(X11/|gdk/gdkx\\.h)")
      if(_x11)
        set_source_files_properties(${_source} TARGET_DIRECTORY ${_target}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
