# kestrin::private_folder: the owner-only folder for the web data and web cache. Plain POSIX file
# system calls, no GTK, so its tests run without a display.
if(NOT TARGET kestrin_private_folder)
  add_library(kestrin_private_folder STATIC ${CMAKE_CURRENT_LIST_DIR}/private_folder.cpp)
  add_library(kestrin::private_folder ALIAS kestrin_private_folder)
  target_include_directories(kestrin_private_folder PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(kestrin_private_folder PUBLIC kestrin_base)
endif()
