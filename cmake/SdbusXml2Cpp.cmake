# folivex_dbus_interface(<target> <xml> <header base>)
#
# Generates the D-Bus proxy (client) and adaptor (server) headers of an
# interface description at build time, with sdbus-c++-xml2cpp:
#   <build>/generated/<header base>_proxy.h
#   <build>/generated/<header base>_adaptor.h
# and makes <target> build after them and see them from the root of the
# generated folder, the way sources include each other from the repository
# root; targets that link <target> see them too:
#   folivex_dbus_interface(FolAtUpd UpdateManager.xml FolAtUpd/UpdateManager)
#   #include "FolAtUpd/UpdateManager_proxy.h"
# A relative <xml> is taken from the current source folder.
include_guard(GLOBAL)

find_program(SDBUSCPP_XML2CPP sdbus-c++-xml2cpp REQUIRED)

function(folivex_dbus_interface target xml base)
  cmake_path(ABSOLUTE_PATH xml BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
  set(root ${CMAKE_BINARY_DIR}/generated)
  # One generating target per interface, however many targets use it: a
  # rule attached to several targets could run twice at once.
  string(MAKE_C_IDENTIFIER "dbus_${base}" generator)
  if(NOT TARGET ${generator})
    set(proxy ${root}/${base}_proxy.h)
    set(adaptor ${root}/${base}_adaptor.h)
    cmake_path(GET proxy PARENT_PATH folder)
    add_custom_command(
      OUTPUT ${proxy} ${adaptor}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${SDBUSCPP_XML2CPP} --proxy=${proxy} --adaptor=${adaptor} ${xml}
      DEPENDS ${xml}
      COMMENT "Generating the D-Bus proxy and adaptor of ${base}"
      VERBATIM)
    add_custom_target(${generator} DEPENDS ${proxy} ${adaptor})
  endif()
  add_dependencies(${target} ${generator})
  # SYSTEM: the generated code is not ours to keep free of warnings.
  target_include_directories(${target} SYSTEM PUBLIC ${root})
  target_link_libraries(${target} PUBLIC PkgConfig::SDBUSCPP)
endfunction()
