// The keyboard in GTK 4's menus, made to act as in the shell's GTK 3 menus:
// - GTK 4 puts the focus on a menu's first item as it opens; the shell's menus act as if none
//   were chosen yet: the first Down chooses the first item (it stays where it is), and Return,
//   Enter or Space chooses nothing until an arrow key or the pointer has chosen an item. A
//   submenu opened from a menu is not touched: its first item is chosen, as the key that opened
//   it moved into it.
// - An open menu keeps the keyboard focus, and keys that still reach a menu once it has closed
//   (sent while it held the keyboard, before the display heard it let go) go to its window.
// This holds for every menu of the process: the shell's menu bars and popups, and the web views'
// own context menus. Main thread.
#pragma once

namespace kestrin::framework {

// Starts watching menus open (once per run; later calls do nothing). Needs GTK initialised.
void watch_menu_keyboards();

}  // namespace kestrin::framework
