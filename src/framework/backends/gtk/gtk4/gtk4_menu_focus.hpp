// The window's keyboard focus around its menus, made to act as in the shell's GTK 3 windows: a
// menu that closes (an item chosen, Escape, a click outside) leaves the focus where it was before
// it opened, so the next keys reach the page. GTK 4 instead moves the focus of a closing menu to
// the window's first focusable widget (a menu bar's item), or leaves it in the hidden menu, and
// sometimes moves it again after. A menu bar's item never keeps the focus while none of its menus
// is open (GTK 3's menu bar takes no focus of its own). A widget the focus was moved to on
// purpose meanwhile (a click elsewhere, an item's action) keeps it. Main thread.
#pragma once

#include <gtk/gtk.h>

namespace kestrin::framework {

// Follows a shown window's focus from now on (later calls for the same window do nothing).
void follow_window_focus(GtkWindow* window);

// Gives the focus back once `menu` closes (later calls for the same menu do nothing).
void give_focus_back_after(GtkWidget* menu);

}  // namespace kestrin::framework
