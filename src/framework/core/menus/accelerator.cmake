# kestrin::accelerator: accelerator texts read once for global shortcuts and menus (no platform).
if(NOT TARGET kestrin_accelerator)
  add_library(kestrin_accelerator STATIC ${CMAKE_CURRENT_LIST_DIR}/accelerator.cpp)
  add_library(kestrin::accelerator ALIAS kestrin_accelerator)
  target_include_directories(kestrin_accelerator PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../../..)
  target_link_libraries(kestrin_accelerator PUBLIC kestrin_base)
endif()
