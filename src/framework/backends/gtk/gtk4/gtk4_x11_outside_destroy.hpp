// A toplevel whose X window another client destroys (XDestroyWindow, XKillClient's cousin
// `xdotool windowclose`, a window manager's kill) goes as a widget too, as it does on GTK 3:
// its destroy handlers run and nothing of it stays behind; a menu's popover so destroyed is closed
// and opens again. Left to itself GDK 4 only marks the
// surface gone and keeps the widget, and where the surface draws with EGL it aborts the process.
// Main thread only; needs GDK's X11 backend.
#pragma once

#include <gdk/gdk.h>

namespace kestrin::framework::x11 {

// From here on, every GtkWindow on `display` whose X window is destroyed from outside is
// destroyed, and every GtkPopover closed and unrealized, before GDK handles the loss of its surface.
void destroy_windows_destroyed_from_outside(GdkDisplay* display);

}  // namespace kestrin::framework::x11
