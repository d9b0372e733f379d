# Window messages: the mechanism (wxBase only, for logic classes) in platform,
# the wxWidgets window adaptor in platform_ui.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WindowMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/ResponsiveWait.cpp)
list(APPEND PLATFORM_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WindowMessagesTest.cpp)

# Shared, like platform: the map from windows to their handles must be one per
# process, also for the engine's dialogs in their own library.
add_library(platform_ui SHARED ${CMAKE_CURRENT_LIST_DIR}/MessageWindow.cpp)
target_include_directories(platform_ui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_ui PUBLIC platform Folivex::wxgui)

list(APPEND PLATFORM_GUI_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/gui/WindowRegistryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/gui/ResponsiveWaitTest.cpp)
list(APPEND PLATFORM_GUI_TEST_LIBS platform_ui)
