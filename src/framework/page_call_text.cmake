# kestrin::page_call_text: the page-call texts' checks (UTF-8 repair, argument depth, lone
# surrogates). Pure, no GTK: the framework and the bridge tests link it.
set(KESTRIN_PAGE_CALL_TEXT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/page_call_text.hpp
  ${CMAKE_CURRENT_LIST_DIR}/page_call_text.cpp
)
if(NOT TARGET kestrin_page_call_text)
  add_library(kestrin_page_call_text STATIC ${KESTRIN_PAGE_CALL_TEXT_SOURCES})
  add_library(kestrin::page_call_text ALIAS kestrin_page_call_text)
  target_include_directories(kestrin_page_call_text PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(kestrin_page_call_text PUBLIC kestrin_base nlohmann_json::nlohmann_json)
endif()
