# The attribute sheet of the folder tree's nodes; "查找目标" asks the
# desktop's file manager over the session bus.
target_sources(folivex_shell_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AttribPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiFolderSheet.cpp
)
target_link_libraries(folivex_shell_ui PRIVATE PkgConfig::SDBUSCPP)
