# Key observation and global shortcuts on X11.
#   kestrin::key_logic     the parts that need no display (accelerator text, X keysym
#                          translation: X headers only, no X library); the framework, the key
#                          tests and the shell's logic tests link it.
#   KESTRIN_KEYS_SOURCES   the X11 part of the module (the app-level functions of key_monitor.hpp
#                          and global_shortcut.hpp included), compiled into the framework; none
#                          calls into the rest of the framework, so tests may build them on their
#                          own with kestrin::key_logic.
#   KESTRIN_KEYS_LIBRARIES link libraries of KESTRIN_KEYS_SOURCES (GTK comes with the framework).
# The Fn-role key is the compile definition KESTRIN_FN_KEYSYM, an XK_ name (XK_Menu when unset):
# the target that builds these sources sets it from KESTRIN_FN_KEY (Menu -> XK_Menu).

set(KESTRIN_KEYS_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../global_shortcut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_key_translation.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/../core/menus/accelerator.cmake)
if(NOT TARGET kestrin_key_logic)
  add_library(kestrin_key_logic STATIC ${KESTRIN_KEYS_PURE_SOURCES})
  add_library(kestrin::key_logic ALIAS kestrin_key_logic)
  target_include_directories(kestrin_key_logic PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
  target_link_libraries(kestrin_key_logic PUBLIC kestrin::accelerator)
endif()
set(KESTRIN_KEYS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/x11_keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_key_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_shortcut_grabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/global_shortcut_service.cpp
)
set(KESTRIN_KEYS_LIBRARIES kestrin::key_logic PkgConfig::X11 PkgConfig::XI)
