# What the two GTK backends (../gtk: GTK 3 + WebKitGTK 4.1, ../gtk4: GTK 4 + WebKitGTK 6.0) have
# alike: the parts written against calls that GTK 3 and GTK 4, WebKitGTK 4.1 and 6.0 share. It is
# no library of its own: each GTK backend includes this file and compiles these sources into its
# own library, against its own toolkit. A file here includes its neighbours by their full path
# (framework/backends/gtk_shared/...) and what each backend has of its own by a name that every
# GTK backend provides in its folder, found through that backend's include directory:
# gtk_backend.hpp, gobject.hpp, view_parts.hpp, groups/window_geometry.hpp, groups/menu_widgets.hpp,
# toolkit.hpp (GTK and its WebKit), toolkit_x11.hpp (GDK's X11 calls) and webkit_calls.hpp (the
# few WebKit calls the two versions spell differently).
set(KESTRIN_GTK_SHARED_DIR ${CMAKE_CURRENT_LIST_DIR})

file(GLOB kestrin_gtk_shared_sources CONFIGURE_DEPENDS
  ${KESTRIN_GTK_SHARED_DIR}/*.cpp
  ${KESTRIN_GTK_SHARED_DIR}/groups/*.cpp
  ${KESTRIN_GTK_SHARED_DIR}/x11/*.cpp)

# The shared part of the X11 key source (see each backend's keys sources).
set(kestrin_gtk_shared_keys_sources
  ${KESTRIN_GTK_SHARED_DIR}/x11/x11_keyboard.cpp
  ${KESTRIN_GTK_SHARED_DIR}/x11/x11_key_watch.cpp
  ${KESTRIN_GTK_SHARED_DIR}/x11/x11_key_source.cpp)
