# VARIANT values as text.
target_sources(src_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/VariantToString.cpp)
list(APPEND SRC_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/VariantToStringTest.cpp)
