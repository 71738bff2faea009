# Key observation and global shortcuts on X11.
#   kestrin::key_logic     the parts that need no display (X keysym translation: X headers only,
#                          no X library; the accelerator texts come with kestrin::group_logic);
#                          the framework, the key tests and the shell's logic tests link it.
#   KESTRIN_KEYS_SOURCES   the X11 part of the module: the backend's key source and shortcut
#                          grabs (framework/key_source.hpp), compiled into the framework; none
#                          calls into the rest of the framework, so tests may build them on their
#                          own with kestrin::key_logic.
#   KESTRIN_KEYS_LIBRARIES link libraries of KESTRIN_KEYS_SOURCES (GTK comes with the framework).
# The Fn-role key is the compile definition KESTRIN_FN_KEYSYM, an XK_ name (XK_Menu when unset):
# the target that builds these sources sets it from KESTRIN_FN_KEY (Menu -> XK_Menu).

set(KESTRIN_KEYS_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/x11_key_translation.cpp
)
if(NOT TARGET kestrin_key_logic)
  add_library(kestrin_key_logic STATIC ${KESTRIN_KEYS_PURE_SOURCES})
  add_library(kestrin::key_logic ALIAS kestrin_key_logic)
  target_include_directories(kestrin_key_logic PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
  target_link_libraries(kestrin_key_logic PUBLIC kestrin::group_logic)
endif()
set(KESTRIN_KEYS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/x11_keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_key_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_shortcut_grabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_key_source.cpp
)
set(KESTRIN_KEYS_LIBRARIES kestrin::key_logic PkgConfig::X11 PkgConfig::XI)
