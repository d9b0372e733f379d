# The record editor's page values: JSON the page hands over on a save.
folivex_add_fuzzer(NAME page_values
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PageValuesFuzz.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/editor/EditorPageValues.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/recordview/pages/EditorDataObject.cpp
    ${CMAKE_SOURCE_DIR}/Folivex/core/LiteratureFieldTable.cpp
    ${CMAKE_SOURCE_DIR}/SRC/VariantToString.cpp
  LIBS platform PkgConfig::JSONCPP
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/page_values)
if(TARGET fuzz_page_values)
  target_include_directories(fuzz_page_values PRIVATE ${CMAKE_SOURCE_DIR})
endif()
