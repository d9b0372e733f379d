# The usage record, the feature tips' state in "userconfig.xml", the alert
# subscriptions' configuration file and the database list of "AuCfg.xml".
folivex_add_fuzzer(NAME usage_habit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UseHabitFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/core/UseHabit.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/usage_habit)
folivex_add_fuzzer(NAME feature_tips
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FeatureTipsFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/ui/FeatureTips.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/feature_tips)
folivex_add_fuzzer(NAME swiftleaf_config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SwiftleafConfigFuzz.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/swiftleaf_config)
folivex_add_fuzzer(NAME aucfg_register
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AuCfgRegisterFuzz.cpp ${CMAKE_SOURCE_DIR}/Folivex/core/AuCfgFile.cpp
  LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/aucfg)
