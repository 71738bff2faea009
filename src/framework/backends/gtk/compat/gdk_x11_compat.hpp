// GDK's X11 calls, from the header each GTK version keeps them in.
#pragma once

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#if KESTRIN_GTK4
#include <gdk/x11/gdkx.h>
#else
#include <gdk/gdkx.h>
#endif

namespace kestrin::framework::x11 {

// Whether `window` is one of GDK's own on `display`: a lookup in GDK's table, no X request.
inline bool gdk_knows_x_window(GdkDisplay* display, XID window) {
#if KESTRIN_GTK4
  return gdk_x11_surface_lookup_for_display(display, window) != nullptr;
#else
  return gdk_x11_window_lookup_for_display(display, window) != nullptr;
#endif
}

}  // namespace kestrin::framework::x11
