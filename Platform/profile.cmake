# The registry profile store and the private-profile INI files.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProfileFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrivateProfile.cpp
)
list(APPEND PLATFORM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ProfileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PrivateProfileTest.cpp
)
