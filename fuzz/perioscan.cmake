# The periodical search plug-in's readers of outside bytes: saved strategies
# and the search settings of the history file.
folivex_add_fuzzer(NAME perioscan_policy SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerioscanPolicyFuzz.cpp
  LIBS perioscan_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/perioscan_policy)
folivex_add_fuzzer(NAME perioscan_setting SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerioscanSettingFuzz.cpp
  LIBS perioscan_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/perioscan_setting)
