// This backend's GDK X11 calls for the files it shares with the other GTK backend (../gtk_shared).
#pragma once

#include <gdk/x11/gdkx.h>

namespace kestrin::framework::x11 {

// Whether `window` is one of GDK's own on `display`: a lookup in GDK's table, no X request.
inline bool gdk_knows_x_window(GdkDisplay* display, XID window) {
  return gdk_x11_surface_lookup_for_display(display, window) != nullptr;
}

}  // namespace kestrin::framework::x11
