# The statistics page's outside bytes: its settings in "userconfig.xml",
# field texts as the counting splits them and tree node texts read back.
folivex_add_fuzzer(NAME analyze_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalyzeSettingsFuzz.cpp
  LIBS folivex_tools
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/analyze_settings)
