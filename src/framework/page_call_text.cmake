# The page-call texts' checks (UTF-8 repair, argument depth, lone surrogates): pure, no GTK, so
# the bridge tests compile them directly.
set(KESTRIN_PAGE_CALL_TEXT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/page_call_text.hpp
  ${CMAKE_CURRENT_LIST_DIR}/page_call_text.cpp
)
