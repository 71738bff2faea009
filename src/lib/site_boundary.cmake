# The site boundary: the own-site test and navigation guard, the download hook, the free-name
# search and the Downloads-folder lookup. Pure logic on the URL library, the relay's UTF-8 repair
# (kestrin_oauth) and the framework's public headers, so its tests build it without GTK.
set(KESTRIN_SITE_BOUNDARY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/own_page.hpp
  ${CMAKE_CURRENT_LIST_DIR}/own_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_hook.hpp
  ${CMAKE_CURRENT_LIST_DIR}/download_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unused.hpp
  ${CMAKE_CURRENT_LIST_DIR}/unused.cpp
)
