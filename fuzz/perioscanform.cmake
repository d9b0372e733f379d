# The search form's configuration file, "PluginConfig.xml".
folivex_add_fuzzer(NAME perioscan_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerioscanConfigFuzz.cpp
  LIBS perioscan_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/perioscan_config)
