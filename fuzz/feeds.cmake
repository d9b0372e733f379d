# The feed engine's readers of outside bytes: feeds, feed dates and OPML files.
set(_feed_corpus ${CMAKE_SOURCE_DIR}/../shared/corpus)
folivex_add_fuzzer(NAME rss_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/RssReaderFuzz.cpp LIBS rss_engine
  DICT ${CMAKE_CURRENT_LIST_DIR}/feeds.dict SEEDS ${_feed_corpus}/feeds)
folivex_add_fuzzer(NAME rss_date SOURCES ${CMAKE_CURRENT_LIST_DIR}/RssDateFuzz.cpp LIBS rss_engine
  DICT ${CMAKE_CURRENT_LIST_DIR}/feeds.dict SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/rss_date)
folivex_add_fuzzer(NAME opml_loader SOURCES ${CMAKE_CURRENT_LIST_DIR}/OpmlFuzz.cpp LIBS rss_engine folivex_feedviews
  DICT ${CMAKE_CURRENT_LIST_DIR}/feeds.dict SEEDS ${_feed_corpus}/opml)
# A downloaded body as a channel job reads it (zero-byte trim, then the reader).
folivex_add_fuzzer(NAME feed_body SOURCES ${CMAKE_CURRENT_LIST_DIR}/FeedBodyFuzz.cpp LIBS rss_engine
  DICT ${CMAKE_CURRENT_LIST_DIR}/feeds.dict SEEDS ${_feed_corpus}/feeds ${CMAKE_CURRENT_LIST_DIR}/seeds/feed_body)
