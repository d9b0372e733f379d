# Component layer: interfaces, reference counting, HRESULT, VARIANT, streams
# and the class registry.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ComError.cpp
)
