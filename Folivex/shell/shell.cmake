add_executable(Folivex ${CMAKE_CURRENT_LIST_DIR}/FolivexApp.cpp)
target_link_libraries(Folivex PRIVATE folivex_core src_common Folivex::wxgui)
add_dependencies(Folivex folivex_data)
