# The database template "NewUserTab.fvt": made from the schema script by a
# small maker at build time, so the shipped template always matches the
# schema in the source tree.
add_executable(folio_makedb ${CMAKE_CURRENT_LIST_DIR}/schema/MakeDatabase.cpp)
target_link_libraries(folio_makedb PRIVATE PkgConfig::SQLITE3)
set_target_properties(folio_makedb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(FOLIVEX_USER_TEMPLATE ${FOLIVEX_PROGRAM_FOLDER}/NewUserTab.fvt)
add_custom_command(OUTPUT ${FOLIVEX_USER_TEMPLATE}
  COMMAND folio_makedb ${CMAKE_CURRENT_LIST_DIR}/schema/UserTab.sql ${FOLIVEX_USER_TEMPLATE}
  DEPENDS folio_makedb ${CMAKE_CURRENT_LIST_DIR}/schema/UserTab.sql
  COMMENT "Making NewUserTab.fvt")
add_custom_target(folio_user_template ALL DEPENDS ${FOLIVEX_USER_TEMPLATE})

# The engine's tests create databases from the template.
if(TARGET folio_tests)
  add_dependencies(folio_tests folio_user_template)
endif()

# The feed database template "NewRssTab.fvr", made the same way.
set(FOLIVEX_RSS_TEMPLATE ${FOLIVEX_PROGRAM_FOLDER}/NewRssTab.fvr)
add_custom_command(OUTPUT ${FOLIVEX_RSS_TEMPLATE}
  COMMAND folio_makedb ${CMAKE_CURRENT_LIST_DIR}/schema/RssTab.sql ${FOLIVEX_RSS_TEMPLATE}
  DEPENDS folio_makedb ${CMAKE_CURRENT_LIST_DIR}/schema/RssTab.sql
  COMMENT "Making NewRssTab.fvr")
add_custom_target(rss_template ALL DEPENDS ${FOLIVEX_RSS_TEMPLATE})
if(TARGET rss_tests)
  add_dependencies(rss_tests rss_template)
endif()
