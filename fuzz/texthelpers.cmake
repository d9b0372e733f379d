# Page and form text cut by the tokenizers, name=value segments and address
# queries; the messages pages post to the browser views' bridge.
folivex_add_fuzzer(NAME page_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/PageTextFuzz.cpp LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/page_text)
folivex_add_fuzzer(NAME bridge_message SOURCES ${CMAKE_CURRENT_LIST_DIR}/BridgeMessageFuzz.cpp LIBS src_common
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/bridge_message)
