# The search history: the component and its list window.
target_sources(FolIO PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SearchHistory.cpp
)
