# The record editor's window-free part: what it shows, loads and saves.
target_sources(folivex_recordview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditHtmController.cpp
)
target_link_libraries(folivex_recordview PUBLIC PkgConfig::JSONCPP)
