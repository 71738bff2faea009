# Everyday desktop behaviour of the web views (spelling, zoom, printing, files, context menus).
#   KESTRIN_DESKTOP_PURE_SOURCES  the locale-to-dictionary and zoom-step logic: no GTK, so the
#                                 unit tests build them on their own.
#   KESTRIN_DESKTOP_SOURCES       everything the framework takes in (the pure sources included).
#   KESTRIN_DESKTOP_LIBRARIES     what those link beyond GTK and WebKit: enchant, to list the
#                                 installed dictionaries.
set(KESTRIN_DESKTOP_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/spell_languages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zoom_steps.cpp
)
set(KESTRIN_DESKTOP_SOURCES
  ${KESTRIN_DESKTOP_PURE_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/gtk/file_chooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk/page_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk/spelling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk/zoom.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ENCHANT REQUIRED IMPORTED_TARGET enchant-2)
set(KESTRIN_DESKTOP_LIBRARIES PkgConfig::ENCHANT)
