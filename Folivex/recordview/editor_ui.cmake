# The record editor's window (window 4) and its control over the HTML view.
target_sources(folivex_recordview_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditHtmView.cpp
)
