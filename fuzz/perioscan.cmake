# The periodical search plug-in's readers of outside bytes: saved strategies
# and the search settings of the history file.
folivex_add_fuzzer(NAME perioscan_policy SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerioscanPolicyFuzz.cpp
  LIBS perioscan_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/perioscan_policy)
folivex_add_fuzzer(NAME perioscan_setting SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerioscanSettingFuzz.cpp
  LIBS perioscan_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/perioscan_setting)
# Record pages of the site read by the record update, with the engine's
# record-page filter over their detail tables.
folivex_add_fuzzer(NAME perioscan_record_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerioscanRecordPageFuzz.cpp
  LIBS perioscan_core DICT ${CMAKE_CURRENT_LIST_DIR}/dict/perioscan_record_page.dict
  SEEDS ${CMAKE_SOURCE_DIR}/Perioscan/tests/data)
# The site's export answer: its encoding found and the text decoded.
folivex_add_fuzzer(NAME perioscan_export_answer SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerioscanExportAnswerFuzz.cpp
  LIBS perioscan_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/perioscan_export_answer)
# The export page's field values put into the export download's body.
folivex_add_fuzzer(NAME perioscan_export_body SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerioscanExportBodyFuzz.cpp
  LIBS perioscan_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/perioscan_export_body)
