# Everyday desktop behaviour of the web views (spelling, zoom, printing, files, context menus).
#   kestrin::desktop_logic        the locale-to-dictionary and zoom-step logic: no GTK, so the
#                                 unit tests link it without the framework.
#   KESTRIN_DESKTOP_SOURCES       the GTK part, which the framework takes in.
#   KESTRIN_DESKTOP_LIBRARIES     what those link beyond GTK and WebKit: the logic above, and
#                                 enchant, to list the installed dictionaries.
set(KESTRIN_DESKTOP_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/spell_languages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zoom_steps.cpp
)
if(NOT TARGET kestrin_desktop_logic)
  add_library(kestrin_desktop_logic STATIC ${KESTRIN_DESKTOP_PURE_SOURCES})
  add_library(kestrin::desktop_logic ALIAS kestrin_desktop_logic)
  target_include_directories(kestrin_desktop_logic PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
set(KESTRIN_DESKTOP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gtk/file_chooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk/page_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk/spelling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk/zoom.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ENCHANT REQUIRED IMPORTED_TARGET enchant-2)
set(KESTRIN_DESKTOP_LIBRARIES kestrin::desktop_logic PkgConfig::ENCHANT)
