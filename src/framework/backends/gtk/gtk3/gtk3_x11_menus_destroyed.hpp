// A menu whose X window another client destroys (XDestroyWindow, `xdotool windowclose`) is
// closed, as Escape closes it, and its window let go, so the same menu opens again. Left to
// itself GDK 3 only warns that the window was destroyed, and the menu bar keeps a menu that can
// never show again. Main thread only; after gtk_init.
#pragma once

#include <gdk/gdk.h>

namespace kestrin::framework::x11 {

void close_menus_destroyed_from_outside(GdkDisplay* display);

}  // namespace kestrin::framework::x11
