# The feed download's append: 50,000 items without links stored into a new
# channel, against the same bytes parsed and one plain SQLite transaction
# inserting the same rows.
add_executable(feed_append_bench ${CMAKE_CURRENT_LIST_DIR}/FeedAppendBench.cpp)
target_link_libraries(feed_append_bench PRIVATE rss_engine FolIO folivex_test_support PkgConfig::SQLITE3)
set_target_properties(feed_append_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(feed_append_bench PRIVATE FOLIVEX_RSS_TEMPLATE="${FOLIVEX_PROGRAM_FOLDER}/NewRssTab.fvr")
add_dependencies(feed_append_bench rss_template)
