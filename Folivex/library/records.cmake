# The literature record set: rows, their fields, the list queries and show
# requests, the record block, and the loader with its changes of records.
target_sources(folivex_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LIRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListShowRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiteratureRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordArena.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordFields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordSetUpdates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RowMarks.cpp
)

