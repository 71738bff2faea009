# Key observation and global shortcuts on X11: the sources and what they link.
#   KESTRIN_KEYS_SOURCES   every source of the module (the app-level functions of key_monitor.hpp
#                          and global_shortcut.hpp included); none calls into the rest of the
#                          framework, so tests may build them on their own.
#   KESTRIN_KEYS_PURE_SOURCES  the parts that need no display (X headers only, no X library).
#   KESTRIN_KEYS_LIBRARIES link libraries of KESTRIN_KEYS_SOURCES (GTK comes with the framework).
# The Fn-role key is the compile definition KESTRIN_FN_KEYSYM, an XK_ name (XK_Menu when unset):
# the target that builds these sources sets it from KESTRIN_FN_KEY (Menu -> XK_Menu).

set(KESTRIN_KEYS_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../global_shortcut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_key_translation.cpp
)
set(KESTRIN_KEYS_SOURCES
  ${KESTRIN_KEYS_PURE_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/x11_keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_key_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_shortcut_grabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/global_shortcut_service.cpp
)
set(KESTRIN_KEYS_LIBRARIES PkgConfig::X11 PkgConfig::XI)

